#include "render/LineBrush_Metal.hpp"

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
    : StampBrush_Metal(size, scaleFactor, kDefaultBrushSize, "lineBrush_vertex", "lineBrush_fragment") {}

void LineBrush_Metal::setBrushScale(float scale) { kBrushSize = std::trunc(std::round(requireFinite(scale)) / 2); }

void LineBrush_Metal::setBrushDrawnTextureIntensity(float intensity) {
    kBrushDrawnTextureIntensity = intensity;
    applyAlpha();
}

void LineBrush_Metal::applyAlpha() {
    const float width = static_cast<float>(brushDrawnTexture->width());
    const float height = static_cast<float>(brushDrawnTexture->height());
    drawQuad({0, 0, width, 0, 0, height, width, height}, brushDrawnTexTemp, brushDrawnTexture,
             "LineBrushApplyAlpha CommandBuffer", [this](gpu::RenderCommandEncoder& encoder) {
                 encoder.setFragmentBytes(&kModeApplyIntensity, sizeof kModeApplyIntensity, 0);
                 encoder.setFragmentBytes(&kBrushDrawnTextureIntensity, sizeof kBrushDrawnTextureIntensity, 1);
             });
}

void LineBrush_Metal::renderLineFromPoint(Point from, Point to) {
    const bool gathering = lineBlendMode == LineBlendModeIntensity;
    const std::int64_t mode = isBrushingMode(BrushingModeBrushing) ? kModeBrushing : kModeErasing;
    stampLine(from, to, gathering ? brushDrawnTexTemp : brushDrawnTexture, "lineBrushRenderLine CommandBuffer",
              [&](gpu::RenderCommandEncoder& encoder) {
                  encoder.setFragmentBytes(&mode, sizeof mode, 0);
                  encoder.setFragmentBytes(&kBrushDrawnTextureIntensity, sizeof kBrushDrawnTextureIntensity, 1);
              });
    if (gathering) applyAlpha();
}

}  // namespace pellix
