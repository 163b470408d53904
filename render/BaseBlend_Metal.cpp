/*
 * Runs a tool pass as one draw from the current picture into the result texture, with the caller's
 * texture and mask as further inputs. `switchTexture` trades the roles of the two textures, so a
 * finished result becomes the input of the next draw without copying pixels. `initialise` must run
 * before drawing: without it there is neither a pipeline nor a texture, and a draw ends the
 * program.
 */
#include "render/BaseBlend_Metal.hpp"

#include "platform/core/Fatal.hpp"

namespace pellix {

BaseBlend_Metal::BaseBlend_Metal(std::string vertexFunction, std::string fragmentFunction, core::Size2D size)
    : MetalShader(std::move(vertexFunction), std::move(fragmentFunction)),
      size(size),
      textureDrawer(MetalShader::make<TextureDrawShader_Metal>()) {}

void BaseBlend_Metal::initialise() {
    MetalShader::initialise();
    blendTexture = resources->getTextureOf(size);
    currentBlendTexture = resources->getTextureOf(size);
}

gpu::TexturePtr BaseBlend_Metal::blenedTexture() const {
    if (!blendTexture) core::fatal("blenedTexture: the pass has no blend texture");
    return blendTexture;
}

gpu::TexturePtr BaseBlend_Metal::currentTexture() const {
    if (!currentBlendTexture) core::fatal("currentTexture: the pass has no current texture");
    return currentBlendTexture;
}

// The two pointers trade places and no pixel moves: a caller still holding a texture from before
// the swap now holds it in its other role.
void BaseBlend_Metal::switchTexture() { std::swap(blendTexture, currentBlendTexture); }

void BaseBlend_Metal::drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) {
    if (!pipelineState) core::fatal("baseblend: no render pipeline state");
    auto buffer = resources->commandQueue->commandBuffer();
    if (!buffer) core::fatal("baseblend: no command buffer");
    buffer->label = "baseblend CommandBuffer";
    gpu::RenderPassDescriptor pass;
    pass.texture = blenedTexture();
    // After a swap this texture still holds an older picture, so it is emptied before the fragment
    // function writes into it.
    pass.loadAction = gpu::LoadAction::clear;
    pass.clearColor = {0, 0, 0, 0};
    auto encoder = buffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal("baseblend: no render command encoder");
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBuffer(resources->standardVertexBuffer, 0, 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setFragmentTexture(texture, 0);
    encoder->setFragmentTexture(currentTexture(), 1);
    encoder->setFragmentTexture(maskTexture, 2);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    buffer->commit();
}

void BaseBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&,
                                      const std::shared_ptr<gpu::Drawable>&) {}

void BaseBlend_Metal::updateLandmarks(std::vector<float>&) {}

}  // namespace pellix
