#include "effects/EyelashBlend_Metal.hpp"

#include "effects/MakeupQuads.hpp"
#include "foundation/ImageHelpers.hpp"

namespace pellix {

EyelashBlend_Metal::EyelashBlend_Metal(core::Size2D size, std::shared_ptr<FaceData> faceData)
    : BaseBlend_Metal("eyeVertex", "eyeFragment", size), faceData(std::move(faceData)) {}

gpu::RenderPipelineStatePtr EyelashBlend_Metal::makePipelineState(const std::string& vertexFunction,
                                                                  const std::string& fragmentFunction) {
    return buildPipeline(vertexFunction, fragmentFunction, true);
}

void EyelashBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {}

void EyelashBlend_Metal::redraw() {
    if (eyelashModel) applyEyelash(eyelashModel);
}

void EyelashBlend_Metal::applyEyelash(const EyelashModelPtr& model) {
    textureDrawer->drawWithTexture(currentTexture(), blenedTexture());
    eyelashModel = model;
    if (!faceData || !faceData->hasEyelashPoints() || !model || !model->eyelashImage || !model->tune) return;
    vertexDataRight = faceData->eyelashVertices(true, *model, size.width, size.height);
    vertexDataLeft = faceData->eyelashVertices(false, *model, size.width, size.height);
    const auto texture = resources->getTextureFrom(model->eyelashImage);
    if (!texture) return;
    constexpr std::array<float, 4> noColour{0, 0, 0, 0};
    renderEyelash(texture, currentTexture(), noColour, blenedTexture(), vertexDataRight, model->eyeTextureData, nullptr,
                  model->tune->convertValue());
    const auto turned = rotatedHalfTurn(*model->eyelashImage);
    const auto turnedTexture = resources->getTextureFrom(turned);
    if (!turnedTexture) return;
    renderEyelash(turnedTexture, currentTexture(), noColour, blenedTexture(), vertexDataLeft, model->eyeTextureData, nullptr,
                  model->tune->convertValue());
}

void EyelashBlend_Metal::renderEyelash(const gpu::TexturePtr& texture, const gpu::TexturePtr& source,
                                       const std::array<float, 4>& color, const gpu::TexturePtr& target,
                                       const std::vector<float>& vertexData, const std::vector<float>& textureData,
                                       const gpu::CommandBufferPtr& commandBuffer, float opacity) {
    auto buffer = commandBuffer ? commandBuffer : resources->commandQueue->commandBuffer();
    auto encoder = beginMakeupPass(buffer, target, pipelineState);
    encoder->setVertexBytes(vertexData.data(), vertexData.size() * sizeof(float), 0);
    encoder->setVertexBytes(textureData.data(), textureData.size() * sizeof(float), 1);
    encoder->setFragmentTexture(texture, 0);
    encoder->setFragmentTexture(source, 1);
    encoder->setFragmentBytes(&opacity, sizeof opacity, 0);
    encoder->setFragmentBytes(color.data(), sizeof color, 1);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, static_cast<unsigned>(vertexData.size() / 2));
    encoder->endEncoding();
    if (!commandBuffer) buffer->commit();
}

}  // namespace pellix
