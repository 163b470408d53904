#include "canvas/WarpedPoints.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Fatal.hpp"
#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {

// The value's distance to the reference, on a circle of 256.
int aroundOf(int value, int reference) { return ((value - reference) % 256 + 384) % 256 - 128; }

}  // namespace

WarpedPoints::WarpedPoints(const RenderingResources& resources, int width, int height) {
    // Both pictures are written whole, row by row, straight into their textures.
    for (gpu::TexturePtr& texture : coordinates_) {
        texture = resources.device->newTexture({width, height, gpu::PixelFormat::bgra8Unorm,
                                                gpu::usageShaderRead | gpu::usageShaderWrite | gpu::usageRenderTarget,
                                                false});
        if (!texture) core::fatal("WarpedPoints: the device refused a texture of " + std::to_string(width) + " x " +
                                  std::to_string(height));
    }
    core::parallelFor(0, height, core::rowGrainFor(width), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* first = coordinates_[0]->row(y);
            std::uint8_t* second = coordinates_[1]->row(y);
            for (int x = 0; x < width; ++x, first += 4, second += 4) {
                first[0] = std::uint8_t(x), first[1] = std::uint8_t(y), first[2] = std::uint8_t(x + 128), first[3] = 255;
                second[0] = std::uint8_t(y + 128), second[1] = second[2] = 0, second[3] = 255;
            }
        }
    });
}

void WarpedPoints::readWarped() {
    const int width = coordinates_[0]->width(), height = coordinates_[0]->height();
    shows_.create(height, width, CV_32FC2);
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    core::parallelFor(0, height, core::rowGrainFor(width), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* a = coordinates_[0]->row(y);
            const std::uint8_t* b = coordinates_[1]->row(y);
            auto* shows = shows_.ptr<cv::Vec2f>(y);
            for (int x = 0; x < width; ++x, a += 4, b += 4) {
                // Both readings of a coordinate agree unless one was blended across its wrap.
                const int dx = aroundOf(a[0], x), dy = aroundOf(a[1], y);
                const bool agree =
                    std::abs(aroundOf(a[2], x + 128) - dx) <= 1 && std::abs(aroundOf(b[0], y + 128) - dy) <= 1;
                shows[x] = agree ? cv::Vec2f(float(x + dx), float(y + dy)) : cv::Vec2f(none, none);
            }
        }
    });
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
