#include "platform/ui/Compositor.hpp"

#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"

namespace pellix::ui {
namespace {

void renderInto(const View& view, img::Bitmap& target, double scale) {
    view.drawContent(target, scale);
    for (const auto& sub : view.subviews()) {
        if (sub->hidden || sub->alpha <= 0) continue;
        const core::Rect2D f = sub->frame().standardized();
        const int x = static_cast<int>(std::lround(f.minX() * scale));
        const int y = static_cast<int>(std::lround(f.minY() * scale));
        const int w = static_cast<int>(std::floor(f.width() * scale));
        const int h = static_cast<int>(std::floor(f.height() * scale));
        if (w <= 0 || h <= 0) continue;
        img::Bitmap layer(w, h);
        renderInto(*sub, layer, scale);
        Compositor::drawBitmap(target, layer, x, y, w, h);
    }
}

}  // namespace

std::optional<img::Bitmap> Compositor::render(const View& view, double scale) {
    const int w = static_cast<int>(std::floor(view.bounds().width() * scale));
    const int h = static_cast<int>(std::floor(view.bounds().height() * scale));
    if (w <= 0 || h <= 0) return std::nullopt;
    img::Bitmap target(w, h);
    renderInto(view, target, scale);
    return target;
}

void Compositor::drawBitmap(img::Bitmap& target, const img::Bitmap& source, int x, int y, int width, int height,
                            double opacity) {
    if (source.empty() || width <= 0 || height <= 0) return;
    cv::Mat scaled = source.mat();
    if (source.width() != width || source.height() != height) {
        const bool shrinking = width < source.width() && height < source.height();
        cv::resize(source.mat(), scaled, cv::Size(width, height), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    }
    const cv::Rect dest = cv::Rect(x, y, width, height) & cv::Rect(0, 0, target.width(), target.height());
    if (dest.empty()) return;
    const int alpha = static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    core::parallelFor(dest.y, dest.y + dest.height, 32, [&](int y0, int y1) {
        for (int row = y0; row < y1; ++row) {
            const std::uint8_t* s = scaled.ptr<std::uint8_t>(row - y) + (dest.x - x) * 4;
            std::uint8_t* d = target.row(row) + dest.x * 4;
            for (int i = 0; i < dest.width; ++i, s += 4, d += 4) {
                // Premultiplied source-over: d = s·o + d·(1 − s.a·o).
                const int sa = s[3] * alpha / 255;
                if (sa == 255) {
                    std::memcpy(d, s, 4);
                    continue;
                }
                for (int k = 0; k < 4; ++k)
                    d[k] = static_cast<std::uint8_t>((s[k] * alpha + d[k] * (255 - sa) + 127) / 255);
            }
        }
    });
}

}  // namespace pellix::ui
