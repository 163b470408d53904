#include "canvas/WarpedPoints.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <string>

#include "platform/core/Fatal.hpp"
#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {

// A coordinate's coarse reading: its place over the whole length `n`, in 255 steps.
std::uint8_t coarse(int value, int n) { return std::uint8_t(std::lround(value * 255.0 / std::max(1, n - 1))); }

// What a coarse reading of a coordinate over the length `n` tells: the coordinate roughly, and
// whether its fine reading modulo 256 is away from its wrap there (else the shifted one is).
struct CoarseReading {
    double approximate;
    bool fineAwayFromWrap;
};

// The 256 coarse readings of an axis, worked out once: the decoding of every pixel only looks them up.
std::array<CoarseReading, 256> coarseReadings(int n) {
    std::array<CoarseReading, 256> readings;
    for (int rough = 0; rough < 256; ++rough) {
        const double approximate = rough * double(std::max(1, n - 1)) / 255;
        const double phase = std::fmod(approximate, 256.0);
        readings[rough] = {approximate, phase >= 64 && phase < 192};
    }
    return readings;
}

// The coordinate that three readings of it give: modulo 256 (`fine`), half a period on (`shifted`)
// and coarse. The fine reading farther from its wrap counts, on the period the coarse one falls in
// (rounded half away from zero, as std::round, without its call in a loop over every pixel).
inline double decoded(std::uint8_t fine, std::uint8_t shifted, const CoarseReading& rough) {
    const int exact = rough.fineAwayFromWrap ? fine : shifted - 128;
    const double turns = (rough.approximate - exact) / 256;
    const double period = turns >= 0 ? double(int(turns + 0.5)) : -double(int(0.5 - turns));
    return exact + 256 * period;
}

// The whole pixel a place lies in, for places within a few pictures' lengths of it.
inline int wholePixel(float v) {
    const int truncated = int(v);
    return truncated - (v < float(truncated) ? 1 : 0);
}

// The two coordinate pictures of a picture of that size, each to be written whole.
std::array<gpu::TexturePtr, 2> unwrittenCoordinates(const RenderingResources& resources, int width, int height) {
    std::array<gpu::TexturePtr, 2> coordinates;
    for (gpu::TexturePtr& texture : coordinates) {
        texture = resources.device->newTexture({width, height, gpu::PixelFormat::bgra8Unorm,
                                                gpu::usageShaderRead | gpu::usageShaderWrite | gpu::usageRenderTarget,
                                                false});
        if (!texture) core::fatal("WarpedPoints: the device refused a texture of " + std::to_string(width) + " x " +
                                  std::to_string(height));
    }
    return coordinates;
}

}  // namespace

WarpedPoints::WarpedPoints(const RenderingResources& resources, const std::array<gpu::TexturePtr, 2>& warpedBefore)
    : coordinates_(unwrittenCoordinates(resources, warpedBefore[0]->width(), warpedBefore[0]->height())) {
    for (std::size_t k = 0; k < coordinates_.size(); ++k)
        std::copy_n(warpedBefore[k]->data(), warpedBefore[k]->bytesPerRow() * warpedBefore[k]->height(),
                    coordinates_[k]->data());
}

std::unique_ptr<WarpedPoints> WarpedPoints::read(std::array<gpu::TexturePtr, 2> warped) {
    std::unique_ptr<WarpedPoints> points(new WarpedPoints(std::move(warped)));
    points->readWarped();
    return points;
}

WarpedPoints::WarpedPoints(const RenderingResources& resources, int width, int height)
    : coordinates_(unwrittenCoordinates(resources, width, height)) {
    // Both pictures are written whole, row by row, straight into their textures.
    core::parallelFor(0, height, core::rowGrainFor(width), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* first = coordinates_[0]->row(y);
            std::uint8_t* second = coordinates_[1]->row(y);
            const std::uint8_t roughY = coarse(y, height);
            for (int x = 0; x < width; ++x, first += 4, second += 4) {
                first[0] = std::uint8_t(x), first[1] = std::uint8_t(x + 128), first[2] = coarse(x, width), first[3] = 255;
                second[0] = std::uint8_t(y), second[1] = std::uint8_t(y + 128), second[2] = roughY, second[3] = 255;
            }
        }
    });
}

void WarpedPoints::readWarped() {
    const int width = coordinates_[0]->width(), height = coordinates_[0]->height();
    shows_.create(height, width, CV_32FC2);
    const auto alongX = coarseReadings(width), alongY = coarseReadings(height);
    core::parallelFor(0, height, core::rowGrainFor(width), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* a = coordinates_[0]->row(y);
            const std::uint8_t* b = coordinates_[1]->row(y);
            auto* shows = shows_.ptr<cv::Vec2f>(y);
            for (int x = 0; x < width; ++x, a += 4, b += 4)
                shows[x] = {float(decoded(a[0], a[1], alongX[a[2]])), float(decoded(b[0], b[1], alongY[b[2]]))};
        }
    });
    // Each place keeps the pixel that shows the point nearest its middle: one pass in order, as
    // pixels far apart may show one place.
    shownBy_.create(height, width, CV_32SC1);
    shownBy_.setTo(-1);
    cv::Mat nearest(height, width, CV_64FC1);
    for (int y = 0; y < height; ++y) {
        const auto* shows = shows_.ptr<cv::Vec2f>(y);
        for (int x = 0; x < width; ++x) {
            const int px = wholePixel(shows[x][0]), py = wholePixel(shows[x][1]);
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            const double dx = double(shows[x][0]) - px - 0.5, dy = double(shows[x][1]) - py - 0.5;
            const double offMiddle = dx * dx + dy * dy;
            int& by = shownBy_.at<int>(py, px);
            double& best = nearest.at<double>(py, px);
            if (by < 0 || offMiddle < best) by = y * width + x, best = offMiddle;
        }
    }
}

core::Point2D WarpedPoints::moved(core::Point2D point) const {
    if (shows_.empty() || !std::isfinite(point.x) || !std::isfinite(point.y)) return point;
    // The place of the point in pixel indices.
    const cv::Point2f old(float(point.x - 0.5), float(point.y - 0.5));
    const auto distance = [&](cv::Point at) {
        const cv::Vec2f s = shows_.at<cv::Vec2f>(at);
        return double(s[0] - old.x) * (s[0] - old.x) + double(s[1] - old.y) * (s[1] - old.y);
    };
    const cv::Rect picture(0, 0, shows_.cols, shows_.rows);
    const cv::Rect around = cv::Rect(int(std::floor(old.x)) - reach, int(std::floor(old.y)) - reach, 2 * reach + 2,
                                     2 * reach + 2) &
                            picture;
    double best = std::numeric_limits<double>::infinity();
    cv::Point at;
    for (int y = around.y; y < around.br().y; ++y)
        for (int x = around.x; x < around.br().x; ++x) {
            const int by = shownBy_.at<int>(y, x);
            if (by < 0) continue;
            const cv::Point pixel(by % shows_.cols, by / shows_.cols);
            if (const double d = distance(pixel); d < best) best = d, at = pixel;
        }
    // The pixels beside the one found may show the point more nearly.
    for (bool better = best < std::numeric_limits<double>::infinity(); better;) {
        better = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const cv::Point next = at + cv::Point(dx, dy);
                if (!picture.contains(next)) continue;
                if (const double d = distance(next); d < best) best = d, at = next, better = true;
            }
    }
    if (!(best <= 2)) return point;
    // Within the pixel, the rest of the way as if the warp were a shift there.
    const cv::Vec2f s = shows_.at<cv::Vec2f>(at);
    return {at.x + 0.5 + (old.x - s[0]), at.y + 0.5 + (old.y - s[1])};
}

core::Point2D WarpedPoints::source(core::Point2D point) const {
    if (shows_.empty() || !std::isfinite(point.x) || !std::isfinite(point.y)) return point;
    const double x = std::clamp(point.x - 0.5, 0.0, double(shows_.cols - 1));
    const double y = std::clamp(point.y - 0.5, 0.0, double(shows_.rows - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, shows_.cols - 1), y1 = std::min(y0 + 1, shows_.rows - 1);
    const double fx = x - x0, fy = y - y0;
    const auto at = [&](int px, int py) { return shows_.at<cv::Vec2f>(py, px); };
    const cv::Vec2f top = at(x0, y0) * float(1 - fx) + at(x1, y0) * float(fx);
    const cv::Vec2f bottom = at(x0, y1) * float(1 - fx) + at(x1, y1) * float(fx);
    const cv::Vec2f s = top * float(1 - fy) + bottom * float(fy);
    return {s[0] + 0.5, s[1] + 0.5};
}

cv::Mat WarpedPoints::warped(const cv::Mat& picture) const {
    if (shows_.empty()) return picture.clone();
    cv::Mat out;
    cv::remap(picture, out, shows_, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return out;
}

}  // namespace pellix
