/*
 * Keeps one chosen colour and blends it into the current picture through the mask it is given.
 * Both setters end in the same array, which is read at the start of each draw, so a colour change
 * shows only after another draw.
 */
#include "effects/ColorBlend_Metal.hpp"

#include "platform/core/Fatal.hpp"

namespace pellix {

ColorBlend_Metal::ColorBlend_Metal(core::Size2D size)
    : BaseBlend_Metal("common_vertex_func", "colorBlend_fragment", size) {}

std::array<float, 4> ColorBlend_Metal::setColor(const ui::Color& color) {
    // Goes through the virtual selectedColor, so an override there also sees colours set this way,
    // and the array returned is whatever it stored.
    selectedColor(static_cast<float>(color.red), static_cast<float>(color.green), static_cast<float>(color.blue),
                  static_cast<float>(color.alpha));
    return colorSelected;
}

void ColorBlend_Metal::selectedColor(float red, float green, float blue, float alpha) {
    colorSelected = {red, green, blue, alpha};
}

void ColorBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr& maskTexture) {
    // The pipeline must have been built before the first draw; there is no fallback.
    if (!pipelineState) core::fatal("ColorBlend: no render pipeline state");
    const auto colour = resources->getBufferFrom(colorSelected);
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "ColorBlend CommandBuffer";
    gpu::RenderPassDescriptor pass;
    pass.texture = blenedTexture();
    pass.loadAction = gpu::LoadAction::clear;
    pass.clearColor = {0, 0, 0, 0};
    auto encoder = buffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal("ColorBlend: no render command encoder");
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBuffer(resources->standardVertexBuffer, 0, 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    // These slots have to match the fragment function: picture 0, mask 1, and the colour in buffer
    // 0.
    encoder->setFragmentTexture(currentTexture(), 0);
    encoder->setFragmentTexture(maskTexture, 1);
    encoder->setFragmentBuffer(colour, 0, 0);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    buffer->commit();
}

}  // namespace pellix
