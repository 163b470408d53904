#pragma once
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>

namespace pellix::img {

// A block of BGRA 8-bit pixels with premultiplied alpha, rows top first.
// Backed by an OpenCV matrix (CV_8UC4) so filters can work on it in place.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height);          // transparent black
    explicit Bitmap(cv::Mat premultipliedBGRA);  // takes a CV_8UC4 matrix as it is

    // From straight (not premultiplied) BGRA, BGR or grey pixels of 8 or 16 bits.
    static Bitmap fromStraight(const cv::Mat& pixels);

    int width() const { return mat_.cols; }
    int height() const { return mat_.rows; }
    bool empty() const { return mat_.empty(); }
    std::size_t bytesPerRow() const { return mat_.step; }
    std::uint8_t* row(int y) { return mat_.ptr<std::uint8_t>(y); }
    const std::uint8_t* row(int y) const { return mat_.ptr<std::uint8_t>(y); }
    cv::Mat& mat() { return mat_; }
    const cv::Mat& mat() const { return mat_; }

    bool isOpaque() const;
    // Straight-alpha BGRA copy, as encoders and OpenCV colour work expect.
    cv::Mat toStraightBGRA() const;

private:
    cv::Mat mat_;
};

void premultiplyInPlace(cv::Mat& bgra);
void unpremultiplyInPlace(cv::Mat& bgra);

}  // namespace pellix::img
