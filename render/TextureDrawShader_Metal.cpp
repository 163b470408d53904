/*
 * Encodes one textured quad per call into its own command buffer. The public overloads only choose
 * the vertex buffers, the clear colour and an optional area, then all meet in draw(), which builds
 * the render pass, binds the inputs, draws and commits. Standard buffers come from the shared
 * resources, and custom arrays are turned into buffers for that one call.
 */
#include "render/TextureDrawShader_Metal.hpp"

#include "platform/core/Fatal.hpp"

namespace pellix {

void TextureDrawShader_Metal::drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& target,
                                              const std::shared_ptr<gpu::Drawable>& drawable) {
    draw(source, target, drawable, resources->standardVertexBuffer, resources->standardTextureBuffer, {0, 0, 0, 0});
}

void TextureDrawShader_Metal::drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& target,
                                              gpu::Region area) {
    draw(source, target, nullptr, resources->standardVertexBuffer, resources->standardTextureBuffer, {0, 0, 0, 0}, area);
}

void TextureDrawShader_Metal::drawWithTexture(const gpu::TexturePtr& source, const gpu::TexturePtr& target,
                                              const std::shared_ptr<gpu::Drawable>& drawable,
                                              const std::optional<std::vector<float>>& vertexData,
                                              const std::optional<std::vector<float>>& textureData,
                                              std::array<double, 4> withColor) {
    // Positions and coordinates fall back separately, and an empty array counts as absent, so a
    // caller can pass only texture coordinates and still cover the standard quad.
    const auto vertices = vertexData && !vertexData->empty() ? resources->getBufferFromArray(*vertexData)
                                                             : resources->standardVertexBuffer;
    const auto coordinates = textureData && !textureData->empty() ? resources->getBufferFromArray(*textureData)
                                                                   : resources->standardTextureBuffer;
    draw(source, target, drawable, vertices, coordinates, withColor);
}

void TextureDrawShader_Metal::draw(const gpu::TexturePtr& source, const gpu::TexturePtr& target,
                                   const std::shared_ptr<gpu::Drawable>& drawable, const gpu::BufferPtr& vertices,
                                   const gpu::BufferPtr& coordinates, std::array<double, 4> clearColor,
                                   std::optional<gpu::Region> area) {
    // The target is required even when a drawable is given, although the pass then draws into the
    // drawable's texture and leaves the target untouched.
    if (!source || !target) return;
    if (!pipelineState) core::fatal("textureDraw: no render pipeline state");
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "textureDraw CommandBuffer";
    gpu::RenderPassDescriptor pass;
    pass.texture = drawable ? drawable->texture() : target;
    pass.loadAction = gpu::LoadAction::clear;
    pass.clearColor = {clearColor[0], clearColor[1], clearColor[2], clearColor[3]};
    // A drawable's own redraw area takes precedence. Otherwise the caller's area applies, and with
    // none given the pass is not limited.
    pass.renderArea = drawable ? std::optional(drawable->redrawArea()) : area;
    auto encoder = buffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal("textureDraw: no render command encoder");
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBuffer(vertices, 0, 0);
    encoder->setVertexBuffer(coordinates, 0, 1);
    encoder->setFragmentTexture(source, 0);
    // The vertex count is fixed, so custom arrays must describe at least four vertices, ordered as
    // a triangle strip.
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    // Presentation has to be scheduled before the commit, because a committed command buffer
    // accepts no more work.
    if (drawable) buffer->presentDrawable(drawable);
    buffer->commit();
}

}  // namespace pellix
