/*
 * Draws one texture as a four-vertex strip over a cleared target, scaled by nothing but the
 * coordinates given, and can present a drawable in the same command buffer.
 */
#include "face/BasicDrawer.hpp"

#include "face/DrawerPipeline.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {

void BasicDrawer::draw(const gpu::TexturePtr& texture, const gpu::TexturePtr& target,
                       const std::shared_ptr<gpu::Drawable>& drawable, const std::vector<float>& vertexCoordinate,
                       const std::vector<float>& textureCoordinate, const gpu::CommandBufferPtr& commandBuffer,
                       float alpha) {
    // Being static, the pipeline holder is created at the first call and shared by all drawers.
    static DrawerPipeline pipeline("", "basicDrawerFragment");
    const auto state = pipeline.get();
    // Without a pipeline or target nothing is encoded, so the drawable is not presented either.
    if (!state || !target) return;
    auto& r = RenderingResources::shared();
    encodeInto(commandBuffer, r.commandQueue, [&](gpu::CommandBuffer& buffer) {
        auto encoder = buffer.renderCommandEncoder({target, gpu::LoadAction::clear, {0, 0, 0, 0}});
        encoder->setRenderPipelineState(state);
        // Each empty list falls back on its own, so a caller may replace one and keep the other; a
        // list that is given needs eight floats for the four vertices.
        encoder->setVertexBuffer(vertexCoordinate.empty() ? r.standardVertexBuffer : r.getBufferFromArray(vertexCoordinate),
                                 0, 0);
        encoder->setVertexBuffer(
            textureCoordinate.empty() ? r.standardTextureBuffer : r.getBufferFromArray(textureCoordinate), 0, 1);
        encoder->setFragmentTexture(texture, 0);
        encoder->setFragmentBytes(&alpha, sizeof alpha, 0);
        encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
        encoder->endEncoding();
        // Queued after the pass has ended; the drawable shows this drawing if `target` is its
        // texture.
        if (drawable) buffer.presentDrawable(drawable);
    });
}

}  // namespace pellix
