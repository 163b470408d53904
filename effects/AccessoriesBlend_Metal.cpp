#include "effects/AccessoriesBlend_Metal.hpp"

#include <cmath>

#include "platform/core/Fatal.hpp"

namespace pellix {

AccessoriesBlend_Metal::AccessoriesBlend_Metal(core::Size2D size, std::string vertexFunction,
                                               std::string fragmentFunction)
    : BaseBlend_Metal(std::move(vertexFunction), std::move(fragmentFunction), size) {}

void AccessoriesBlend_Metal::initialise() {
    BaseBlend_Metal::initialise();
    brushTexture = resources->getTextureOf(size);
}

void AccessoriesBlend_Metal::setControlCompressed(int index, double x, double y) {
    if (index < 0 || index > 3) return;
    controlLocationCompressed[2 * index] = static_cast<float>(x);
    controlLocationCompressed[2 * index + 1] = static_cast<float>(y);
}

void AccessoriesBlend_Metal::setSlider(float opacity) { sliderValueOpacity = opacity; }

void AccessoriesBlend_Metal::setBrushTexture(const gpu::TexturePtr& texture) { brushTexture = texture; }

void AccessoriesBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {}

void AccessoriesBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&,
                                             const std::shared_ptr<gpu::Drawable>& drawable) {
    if (!drawable) return;
    if (!pipelineState) core::fatal("AccessoriesBlend: no render pipeline state");
    const auto opacity = resources->getBufferFrom(sliderValueOpacity);
    const auto corners = resources->getBufferFrom(controlLocationCompressed);
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "AccessoriesBlend CommandBuffer";
    gpu::RenderPassDescriptor pass;
    pass.texture = drawable->texture();
    // The draw covers the whole drawable and writes transparent black around the accessory: the
    // clear the drawable would otherwise get first is left out, which saves writing it twice.
    pass.loadAction = gpu::LoadAction::dontCare;
    auto encoder = buffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal("AccessoriesBlend: no render command encoder");
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBuffer(resources->standardVertexBuffer, 0, 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setFragmentTexture(currentTexture(), 0);
    encoder->setFragmentTexture(brushTexture, 1);
    encoder->setFragmentBuffer(corners, 0, 0);
    encoder->setFragmentBuffer(opacity, 0, 1);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    buffer->presentDrawable(drawable);
    buffer->commit();
}

}  // namespace pellix
