/*
 * Encodes and commits one draw of the standard quad with a pipeline, target and bindings chosen by
 * the caller. Each call has its own command buffer and pass. The checks for a pipeline and a
 * target run before the buffer is made.
 */
#include "effects/FullQuadDraw.hpp"

#include "platform/core/Fatal.hpp"

namespace pellix {

void drawFullQuad(const RenderingResources& resources, const gpu::RenderPipelineStatePtr& pipeline,
                  const gpu::TexturePtr& target, const std::string& label, const std::string& name,
                  const std::function<void(gpu::RenderCommandEncoder&)>& bind, std::optional<gpu::Region> area) {
    if (!pipeline) core::fatal(name + ": no render pipeline state");
    if (!target) core::fatal(name + ": no texture to draw into");
    auto buffer = resources.commandQueue->commandBuffer();
    if (!buffer) core::fatal(name + ": no command buffer");
    buffer->label = label;
    gpu::RenderPassDescriptor pass;
    pass.texture = target;
    pass.loadAction = gpu::LoadAction::clear;
    pass.clearColor = {0, 0, 0, 0};
    pass.renderArea = area;
    auto encoder = buffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal(name + ": no render command encoder");
    encoder->setRenderPipelineState(pipeline);
    encoder->setVertexBuffer(resources.standardVertexBuffer, 0, 0);
    encoder->setVertexBuffer(resources.standardTextureBuffer, 0, 1);
    // Called once, before the draw and within this call, so the callback may capture the caller's
    // locals by reference.
    bind(*encoder);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    buffer->commit();
}

}  // namespace pellix
