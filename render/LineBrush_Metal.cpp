#include "render/LineBrush_Metal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace pellix {
namespace {
// Fragment buffer 0 of "lineBrush_fragment": what a draw does to its target.
constexpr std::int64_t kModeBrushing = 0;
constexpr std::int64_t kModeApplyIntensity = 1;
constexpr std::int64_t kModeErasing = 3;
}  // namespace

LineBrush_Metal::LineBrush_Metal(core::Size2D size, float scaleFactor)
    : StampBrush_Metal(size, scaleFactor, kDefaultBrushSize, "lineBrush_vertex", "lineBrush_fragment"),
      written_(static_cast<int>(size.width), static_cast<int>(size.height)) {
    written_.fill();  // nothing is known of new textures
}

void LineBrush_Metal::clearTextures() {
    resources->clearTextureWithTexture(brushDrawnTexture);
    resources->clearTextureWithTexture(brushDrawnTexTemp);
    written_.clear();
    maskFollowsGathering_ = true;
}

void LineBrush_Metal::texturesWritten(const std::optional<TileRegion>& region) {
    if (region) written_.add(*region);
    else written_.fill();
    maskFollowsGathering_ = false;
}

void LineBrush_Metal::setBrushScale(float scale) { kBrushSize = std::trunc(std::round(requireFinite(scale)) / 2); }

void LineBrush_Metal::setBrushDrawnTextureIntensity(float intensity) {
    kBrushDrawnTextureIntensity = intensity;
    applyAlpha();
}

void LineBrush_Metal::applyAlpha() {
    const float height = static_cast<float>(brushDrawnTexture->height());
    for (const core::Rect2D& span : written_.rowSpans())
        applyAlpha({float(span.minX()), height - float(span.maxY()), float(span.maxX()), height - float(span.minY())});
    maskFollowsGathering_ = true;
}

void LineBrush_Metal::applyAlpha(PixelBox box) {
    const float width = static_cast<float>(brushDrawnTexture->width());
    const float height = static_cast<float>(brushDrawnTexture->height());
    // Whole pixels inside the texture.
    const float x0 = std::max(0.0f, std::floor(box.x0)), y0 = std::max(0.0f, std::floor(box.y0));
    const float x1 = std::min(width, std::ceil(box.x1)), y1 = std::min(height, std::ceil(box.y1));
    if (!(x1 > x0 && y1 > y0)) return;
    // Texture coordinates run top down: pixel row y (from the bottom) is coordinate 1 − y / height.
    const std::array<float, 8> coordinates{x0 / width, 1 - y0 / height, x1 / width, 1 - y0 / height,
                                           x0 / width, 1 - y1 / height, x1 / width, 1 - y1 / height};
    drawQuad({x0, y0, x1, y0, x0, y1, x1, y1}, brushDrawnTexTemp, brushDrawnTexture, "LineBrushApplyAlpha CommandBuffer",
             [this](gpu::RenderCommandEncoder& encoder) {
                 encoder.setFragmentBytes(&kModeApplyIntensity, sizeof kModeApplyIntensity, 0);
                 encoder.setFragmentBytes(&kBrushDrawnTextureIntensity, sizeof kBrushDrawnTextureIntensity, 1);
             },
             &coordinates);
}

void LineBrush_Metal::renderLineFromPoint(Point from, Point to) {
    const bool gathering = lineBlendMode == LineBlendModeIntensity;
    const std::int64_t mode = isBrushingMode(BrushingModeBrushing) ? kModeBrushing : kModeErasing;
    const PixelBox covered =
        stampLine(from, to, gathering ? brushDrawnTexTemp : brushDrawnTexture, "lineBrushRenderLine CommandBuffer",
                  [&](gpu::RenderCommandEncoder& encoder) {
                      encoder.setFragmentBytes(&mode, sizeof mode, 0);
                      encoder.setFragmentBytes(&kBrushDrawnTextureIntensity, sizeof kBrushDrawnTextureIntensity, 1);
                  });
    if (!covered.isEmpty()) {
        const double height = brushDrawnTexture->height();
        written_.add({{covered.x0, height - covered.y1}, {covered.x1 - covered.x0, covered.y1 - covered.y0}});
    }
    if (!gathering) maskFollowsGathering_ = false;
    else if (maskFollowsGathering_) applyAlpha(covered);
    else applyAlpha();
}

}  // namespace pellix
