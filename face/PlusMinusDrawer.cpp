/*
 * Draws a picture and a mask as one quad into a target, handing the fragment function the mode and
 * the picture's size. The call does nothing without a pipeline state, a target or a picture. A
 * drawable, when given, is presented by the same command buffer that holds the drawing.
 */
#include "face/PlusMinusDrawer.hpp"

#include "face/DrawerPipeline.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {

void PlusMinusDrawer::draw(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture, std::int64_t mode,
                           const gpu::TexturePtr& target, const std::shared_ptr<gpu::Drawable>& drawable,
                           const gpu::CommandBufferPtr& commandBuffer) {
    static DrawerPipeline pipeline("PlusMinusVertex", "PlusMinusFragment");
    const auto state = pipeline.get();
    if (!state || !target || !texture) return;
    auto& r = RenderingResources::shared();
    // Held as 64-bit integers like the mode, so all three fragment buffers carry the same type;
    // the shader's declarations have to agree with it.
    const std::int64_t width = texture->width(), height = texture->height();
    encodeInto(commandBuffer, r.commandQueue, [&](gpu::CommandBuffer& buffer) {
        auto encoder = buffer.renderCommandEncoder({target, gpu::LoadAction::clear, {0, 0, 0, 0}});
        encoder->setRenderPipelineState(state);
        encoder->setVertexBuffer(r.standardVertexBuffer, 0, 0);
        encoder->setVertexBuffer(r.standardTextureBuffer, 0, 1);
        encoder->setFragmentTexture(texture, 0);
        encoder->setFragmentTexture(maskTexture, 1);
        encoder->setFragmentBuffer(r.getBufferFrom(mode), 0, 0);
        encoder->setFragmentBuffer(r.getBufferFrom(width), 0, 1);
        encoder->setFragmentBuffer(r.getBufferFrom(height), 0, 2);
        encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
        encoder->endEncoding();
        // Comes after endEncoding, so the presentation is recorded behind the finished pass; a
        // caller drawing only to a texture passes no drawable.
        if (drawable) buffer.presentDrawable(drawable);
    });
}

}  // namespace pellix
