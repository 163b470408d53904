/*
 * Turns decoded pixel matrices into premultiplied BGRA bitmaps and back to straight alpha.
 * `fromStraight` narrows the depth to 8 bits, then widens the channels to BGRA, and multiplies by
 * alpha only if the source had one. Both alpha conversions work in place through one parallel row
 * loop, so callers that must keep their input copy it first.
 */
#include "platform/image/Bitmap.hpp"

#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "platform/core/Parallel.hpp"

namespace pellix::img {

Bitmap::Bitmap(int width, int height) : mat_(std::max(0, height), std::max(0, width), CV_8UC4, cv::Scalar::all(0)) {}

// The matrix header is moved, not its pixels copied, so other headers on the same data still see
// changes. An empty matrix passes whatever its type.
Bitmap::Bitmap(cv::Mat premultipliedBGRA) : mat_(std::move(premultipliedBGRA)) {
    if (!mat_.empty() && mat_.type() != CV_8UC4) throw std::invalid_argument("Bitmap needs CV_8UC4 pixels");
}

Bitmap Bitmap::fromStraight(const cv::Mat& pixels) {
    cv::Mat eight = pixels;
    // 65535 / 257 is exactly 255, so full 16-bit range maps onto full 8-bit range.
    if (pixels.depth() == CV_16U) pixels.convertTo(eight, CV_8U, 1.0 / 257.0);
    else if (pixels.depth() != CV_8U) pixels.convertTo(eight, CV_8U);
    cv::Mat bgra;
    switch (eight.channels()) {
        case 1: cv::cvtColor(eight, bgra, cv::COLOR_GRAY2BGRA); break;
        case 2: {
            // grey + alpha
            std::vector<cv::Mat> ga;
            cv::split(eight, ga);
            cv::merge(std::vector<cv::Mat>{ga[0], ga[0], ga[0], ga[1]}, bgra);
            break;
        }
        case 3: cv::cvtColor(eight, bgra, cv::COLOR_BGR2BGRA); break;
        // Cloned because `eight` may still share the caller's pixels, which premultiplying in
        // place would change.
        case 4: bgra = eight.clone(); break;
        default: throw std::invalid_argument("unsupported channel count");
    }
    if (eight.channels() == 2 || eight.channels() == 4) premultiplyInPlace(bgra);
    return Bitmap(std::move(bgra));
}

// A bitmap without pixels counts as opaque.
bool Bitmap::isOpaque() const {
    // A row's alphas are ANDed together without a branch, which the compiler vectorises.
    for (int y = 0; y < height(); ++y) {
        const std::uint8_t* p = row(y);
        std::uint8_t alphas = 255;
        for (int x = 0; x < width(); ++x) alphas &= p[4 * x + 3];
        if (alphas != 255) return false;
    }
    return true;
}

cv::Mat Bitmap::toStraightBGRA() const {
    cv::Mat out = mat_.clone();
    unpremultiplyInPlace(out);
    return out;
}

namespace {
// Runs `change(pixel, alpha)` on every pixel that is not fully opaque, rows across all cores.
template <class Change>
void forEachTranslucentPixel(cv::Mat& bgra, Change change) {
    core::parallelFor(0, bgra.rows, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* p = bgra.ptr<std::uint8_t>(y);
            for (int x = 0; x < bgra.cols; ++x, p += 4)
                if (p[3] != 255) change(p, static_cast<unsigned>(p[3]));
        }
    });
}
}  // namespace

void premultiplyInPlace(cv::Mat& bgra) {
    forEachTranslucentPixel(bgra, [](std::uint8_t* p, unsigned a) {
        // Rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
    });
}

void unpremultiplyInPlace(cv::Mat& bgra) {
    forEachTranslucentPixel(bgra, [](std::uint8_t* p, unsigned a) {
        // Alpha 0 would divide by zero, and colour above its alpha would exceed 255. Rounding
        // loses a little: 100 at alpha 128 returns as 199, not 200.
        for (int c = 0; c < 3; ++c)
            p[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (p[c] * 255 + a / 2) / a));
    });
}

}  // namespace pellix::img
