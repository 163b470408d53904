#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "platform/filters/Filter.hpp"
#include "platform/filters/PictureSource.hpp"
#include "platform/image/Image.hpp"
#include "tests/support/Portrait.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::filters::test {

// Straight colours 0 … 1.
struct Rgb {
    double r, g, b;
};

// A lookup picture in the 512 × 512 layout made from a colour mapping.
inline img::ImagePtr lookupPicture(const std::function<Rgb(Rgb)>& mapping) {
    cv::Mat lut(512, 512, CV_8UC4);
    const auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int blue = (y / 64) * 8 + x / 64;
            const Rgb out = mapping({(x % 64) / 63.0, (y % 64) / 63.0, blue / 63.0});
            lut.at<cv::Vec4b>(y, x) = {byte(out.b), byte(out.g), byte(out.r), 255};
        }
    return img::Image::make(img::Bitmap(lut));
}

inline img::ImagePtr identityLookup() {
    return lookupPicture([](Rgb c) { return c; });
}

// The largest difference of any byte of two pictures of the same size (upright pixels).
inline int maxDifference(const img::Bitmap& a, const img::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 256;
    cv::Mat d;
    cv::absdiff(a.mat(), b.mat(), d);
    double most = 0;
    cv::minMaxLoc(d.reshape(1), nullptr, &most);
    return static_cast<int>(most);
}

inline double meanDifference(const img::Bitmap& a, const img::Bitmap& b) {
    cv::Mat d;
    cv::absdiff(a.mat(), b.mat(), d);
    const cv::Scalar m = cv::mean(d);
    return (m[0] + m[1] + m[2]) / 3;
}

// One pixel of a picture as bytes blue, green, red, alpha.
inline cv::Vec4b pixel(const img::Bitmap& b, int x, int y) { return b.mat().at<cv::Vec4b>(y, x); }

// A picture of one colour (premultiplied BGRA bytes).
inline img::ImagePtr solid(int width, int height, cv::Vec4b bgra) {
    return img::Image::make(img::Bitmap(cv::Mat(height, width, CV_8UC4, cv::Scalar(bgra[0], bgra[1], bgra[2], bgra[3]))));
}

// The picture through a filter (as its only input), captured.
inline img::ImagePtr through(const std::shared_ptr<Output>& head, const std::shared_ptr<Input>& entry,
                             const img::ImagePtr& picture) {
    return PictureSource::filtered(picture, entry, *head);
}

inline img::ImagePtr through(const std::shared_ptr<Filter>& filter, const img::ImagePtr& picture) {
    return through(filter, filter, picture);
}

inline void writeResult(const img::ImagePtr& picture, const std::string& name) {
    if (picture) (void)picture->writePNG(pellix::test::outputPath(name));
}

}  // namespace pellix::filters::test
