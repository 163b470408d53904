#include "canvas/WarpedPoints.hpp"

#include <cmath>
#include <limits>

namespace pellix {
namespace {

// The value's distance to the reference, on a circle of 256.
int aroundOf(int value, int reference) { return ((value - reference) % 256 + 384) % 256 - 128; }

}  // namespace

WarpedPoints::WarpedPoints(const RenderingResources& resources, int width, int height) {
    cv::Mat first(height, width, CV_8UC4), second(height, width, CV_8UC4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            first.at<cv::Vec4b>(y, x) = {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + 128), 255};
            second.at<cv::Vec4b>(y, x) = {std::uint8_t(y + 128), 0, 0, 255};
        }
    for (std::size_t i = 0; i < 2; ++i) {
        coordinates_[i] = resources.getTextureOf({double(width), double(height)});
        const cv::Mat& ramp = i == 0 ? first : second;
        coordinates_[i]->replaceRegion({0, 0, width, height}, ramp.data, ramp.step);
    }
}

void WarpedPoints::readWarped() {
    const int width = coordinates_[0]->width(), height = coordinates_[0]->height();
    cv::Mat first(height, width, CV_8UC4), second(height, width, CV_8UC4);
    coordinates_[0]->getBytes(first.data, first.step, {0, 0, width, height});
    coordinates_[1]->getBytes(second.data, second.step, {0, 0, width, height});
    shows_.create(height, width, CV_32FC2);
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const cv::Vec4b a = first.at<cv::Vec4b>(y, x), b = second.at<cv::Vec4b>(y, x);
            // Both readings of a coordinate agree unless one was blended across its wrap.
            const int dx = aroundOf(a[0], x), dy = aroundOf(a[1], y);
            const bool agree = std::abs(aroundOf(a[2], x + 128) - dx) <= 1 && std::abs(aroundOf(b[0], y + 128) - dy) <= 1;
            shows_.at<cv::Vec2f>(y, x) = agree ? cv::Vec2f(float(x + dx), float(y + dy)) : cv::Vec2f(none, none);
        }
}

core::Point2D WarpedPoints::moved(core::Point2D point) const {
    if (shows_.empty() || !std::isfinite(point.x) || !std::isfinite(point.y)) return point;
    // The pixel whose centre is at the point's place.
    const cv::Point2f old(float(point.x - 0.5), float(point.y - 0.5));
    const cv::Rect window = cv::Rect(int(old.x) - reach, int(old.y) - reach, 2 * reach + 1, 2 * reach + 1) &
                            cv::Rect(0, 0, shows_.cols, shows_.rows);
    double best = std::numeric_limits<double>::infinity();
    cv::Point at;
    for (int y = window.y; y < window.br().y; ++y)
        for (int x = window.x; x < window.br().x; ++x) {
            const cv::Vec2f s = shows_.at<cv::Vec2f>(y, x);
            const double d = (s[0] - old.x) * (s[0] - old.x) + (s[1] - old.y) * (s[1] - old.y);
            if (d < best) best = d, at = {x, y};
        }
    if (!(best <= 2)) return point;
    // Within the pixel, the rest of the way as if the warp were a shift there.
    const cv::Vec2f s = shows_.at<cv::Vec2f>(at.y, at.x);
    return {at.x + 0.5 + (old.x - s[0]), at.y + 0.5 + (old.y - s[1])};
}

}  // namespace pellix
