/*
 * Draws a single quad that combines a picture and a mask in a fragment function and writes the
 * result to a target texture. The pass is encoded through encodeInto, which receives the caller's
 * command buffer, null by default, along with the shared command queue. Without a pipeline state
 * or a target, the call returns before encoding anything.
 */
#include "face/OverlayDrawer.hpp"

#include <vector>

#include "face/DrawerPipeline.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {

void OverlayDrawer::draw(const gpu::TexturePtr& image, const gpu::TexturePtr& mask, const gpu::TexturePtr& target,
                         const gpu::CommandBufferPtr& commandBuffer, std::optional<gpu::Region> area) {
    // Static, so the pipeline object is constructed on the first call and shared by later calls of
    // every OverlayDrawer.
    static DrawerPipeline pipeline("", "overlayDrawerFragment");
    const auto state = pipeline.get();
    if (!state || !target) return;
    auto& r = RenderingResources::shared();
    encodeInto(commandBuffer, r.commandQueue, [&](gpu::CommandBuffer& buffer) {
        auto encoder = buffer.renderCommandEncoder({target, gpu::LoadAction::dontCare, {}, area});
        encoder->setRenderPipelineState(state);
        encoder->setVertexBuffer(r.standardVertexBuffer, 0, 0);
        encoder->setVertexBuffer(r.standardTextureBuffer, 0, 1);
        encoder->setFragmentTexture(image, 0);
        encoder->setFragmentTexture(mask, 1);
        encoder->setFragmentBuffer(
            r.getBufferFromArray(std::vector<float>(overlayColorValue.begin(), overlayColorValue.end())), 0, 0);
        encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
        encoder->endEncoding();
    });
}

}  // namespace pellix
