/*
 * Draws one full-target pass that mixes two textures through a mask, using the device resources
 * and pipeline state kept by the base class.
 */
#include "effects/ModifiedRetouchDrawer_Metal.hpp"

#include "effects/FullQuadDraw.hpp"

namespace pellix {

void ModifiedRetouchDrawer_Metal::applyModifiedRetouchFrom(const gpu::TexturePtr& source, const gpu::TexturePtr& mask,
                                                           const gpu::TexturePtr& processed, const gpu::TexturePtr& target) {
    drawFullQuad(*resources, pipelineState, target, "modifiedRetouch CommandBuffer", "modifiedRetouch",
                 [&](gpu::RenderCommandEncoder& encoder) {
                     // Slot order differs from parameter order: processed is 1 and mask 2.
                     encoder.setFragmentTexture(source, 0);
                     encoder.setFragmentTexture(processed, 1);
                     encoder.setFragmentTexture(mask, 2);
                 });
}

}  // namespace pellix
