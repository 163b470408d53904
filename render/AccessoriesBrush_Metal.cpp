/*
 * Hands a segment to the base's `stampLine` with the drawn mask as target, plus one byte that
 * tells the fragment function whether the dabs add paint or take it away.
 */
#include "render/AccessoriesBrush_Metal.hpp"

#include <cmath>
#include <cstdint>

namespace pellix {

AccessoriesBrush_Metal::AccessoriesBrush_Metal(core::Size2D size, float scaleFactor)
    : StampBrush_Metal(size, scaleFactor, kDefaultSize, "accessoriesLineBrush_vertex",
                       "accessoriesLineBrush_fragment") {}

void AccessoriesBrush_Metal::initialise() {
    StampBrush_Metal::initialise();
    resources->clearTextureWithTexture(brushDrawnTexture);
}

void AccessoriesBrush_Metal::setBrushScale(float scale) { kBrushSize = std::round(requireFinite(scale) * kDefaultSize); }

void AccessoriesBrush_Metal::renderLineFromPoint(Point from, Point to) {
    // A mode that was never set counts as erasing, because `isBrushingMode` is false without one.
    const std::uint8_t erasing = isBrushingMode(BrushingModeBrushing) ? 0 : 1;
    stampLine(from, to, brushDrawnTexture, "AccessoriesBrushRenderLine CommandBuffer",
              [&](gpu::RenderCommandEncoder& encoder) { encoder.setFragmentBytes(&erasing, sizeof erasing, 0); });
}

}  // namespace pellix
