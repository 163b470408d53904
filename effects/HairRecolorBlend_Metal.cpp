#include "effects/HairRecolorBlend_Metal.hpp"

#include "content/ColourCode.hpp"
#include "effects/MakeupQuads.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {
namespace {

// "hair_thumb_texture.png" as a texture, made once; none when the bundle lacks it.
const gpu::TexturePtr& hairThumbTexture() {
    static const gpu::TexturePtr texture = []() -> gpu::TexturePtr {
        const auto path = core::Bundle::path("hair_thumb_texture.png");
        auto image = path ? img::Image::load(*path) : core::Result<img::ImagePtr>(core::Error{"not in the bundle"});
        if (!image) {
            core::log("HairRecolorThumb_Metal:: no hair picture for thumbnails: " + image.error());
            return nullptr;
        }
        return RenderingResources::shared().getTextureFrom(*image);
    }();
    return texture;
}

std::shared_ptr<gpu::RenderCommandEncoder> beginPass(RenderingResources& resources, const gpu::CommandBufferPtr& buffer,
                                       const gpu::TexturePtr& target, gpu::LoadAction load) {
    gpu::RenderPassDescriptor pass;
    pass.texture = target;
    pass.loadAction = load;
    pass.clearColor = {0, 0, 0, 0};
    auto encoder = buffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal("HairBlend: no render command encoder");
    return encoder;
}

}  // namespace

HairRecolorBlend_Metal::HairRecolorBlend_Metal(core::Size2D size, std::shared_ptr<FaceData> faceData)
    : BaseBlend_Metal("makeupHair_vertex", "makeupHair_fragment", size), faceData_(std::move(faceData)) {}

void HairRecolorBlend_Metal::initialise() {
    BaseBlend_Metal::initialise();
    if (faceData_) maskTexture = resources->getTextureFrom(faceData_->mask_hair);
}

void HairRecolorBlend_Metal::resetVertexData() { _vertexData.reset(); }

void HairRecolorBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {}

void HairRecolorBlend_Metal::redraw() {
    if (hairModel) applyHairModel(hairModel, false);
}

void HairRecolorBlend_Metal::applyHairModel(const HairRecolorModelPtr& model, bool reloadLookups) {
    if (reloadLookups) {
        _lutTextureWhite = nullptr;
        _lutTextureDark = nullptr;
    }
    textureDrawer->drawWithTexture(currentTexture(), blenedTexture());
    hairModel = model;
    if (!model) return;
    if (!_lutTextureWhite) _lutTextureWhite = resources->getTextureFrom(model->getWhiteImage());
    if (!_lutTextureDark) _lutTextureDark = resources->getTextureFrom(model->getDarkImage());
    renderHair(_lutTextureWhite, _lutTextureDark, static_cast<std::int64_t>(model->method), rgbaColor(model->colorCodeDown),
               rgbaColor(model->colorCodeUp));
}

void HairRecolorBlend_Metal::renderHair(const gpu::TexturePtr& whiteLookup, const gpu::TexturePtr& darkLookup,
                                        std::int64_t method, const std::array<float, 4>& colorDown,
                                        const std::array<float, 4>& colorUp) {
    if (!hairModel || !maskTexture) return;
    if (!pipelineState) core::fatal("HairBlend: no render pipeline state");
    // Found before the pass begins: finding it waits for the queue.
    if (!_vertexData) _vertexData = brightBoxQuad(maskTexture, 0);
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "HairBlend CommandBuffer";
    auto encoder = beginPass(*resources, buffer, blenedTexture(), gpu::LoadAction::load);
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBytes(_vertexData->data(), _vertexData->size() * sizeof(float), 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setFragmentTexture(currentTexture(), 0);
    encoder->setFragmentTexture(maskTexture, 1);
    encoder->setFragmentTexture(whiteLookup, 2);
    encoder->setFragmentTexture(darkLookup, 3);
    const std::int64_t width = currentTexture()->width(), height = currentTexture()->height();
    const std::array<float, 3> weights{hairModel->opacityTune->convertValue(), hairModel->intensityTune->convertValue(), 0.2f};
    encoder->setFragmentBytes(&width, sizeof width, 0);
    encoder->setFragmentBytes(&height, sizeof height, 1);
    encoder->setFragmentBytes(weights.data(), sizeof weights, 2);
    encoder->setFragmentBytes(&method, sizeof method, 3);
    encoder->setFragmentBytes(colorDown.data(), sizeof colorDown, 4);
    encoder->setFragmentBytes(colorUp.data(), sizeof colorUp, 5);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    buffer->commit();
}

HairRecolorThumb_Metal::HairRecolorThumb_Metal(core::Size2D size)
    : BaseBlend_Metal("common_vertex_func", "hair_fragment_func", size) {}

void HairRecolorThumb_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {}

void HairRecolorThumb_Metal::redraw() {
    if (hairModel) renderThumbnail(hairModel);
}

bool HairRecolorThumb_Metal::renderThumbnail(const HairRecolorModelPtr& model) {
    hairModel = model;
    if (!model || !hairThumbTexture()) return false;
    const auto white = resources->getTextureFrom(model->getWhiteImage());
    const auto dark = resources->getTextureFrom(model->getDarkImage());
    drawThumbnail(white, dark, static_cast<std::int64_t>(model->method), rgbaColor(model->colorCodeDown),
                  rgbaColor(model->colorCodeUp));
    return true;
}

void HairRecolorThumb_Metal::drawThumbnail(const gpu::TexturePtr& whiteLookup, const gpu::TexturePtr& darkLookup,
                                           std::int64_t method, const std::array<float, 4>& colorDown,
                                           const std::array<float, 4>& colorUp) {
    if (!pipelineState) core::fatal("HairBlend: no render pipeline state");
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "HairBlend CommandBuffer";
    auto encoder = beginPass(*resources, buffer, blenedTexture(), gpu::LoadAction::clear);
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBuffer(resources->standardVertexBuffer, 0, 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setFragmentTexture(hairThumbTexture(), 0);
    encoder->setFragmentTexture(whiteLookup, 1);
    encoder->setFragmentTexture(darkLookup, 2);
    const std::int64_t width = currentTexture()->width(), height = currentTexture()->height();
    encoder->setFragmentBytes(&width, sizeof width, 0);
    encoder->setFragmentBytes(&height, sizeof height, 1);
    encoder->setFragmentBytes(&method, sizeof method, 2);
    encoder->setFragmentBytes(colorDown.data(), sizeof colorDown, 3);
    encoder->setFragmentBytes(colorUp.data(), sizeof colorUp, 4);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    buffer->commit();
}

}  // namespace pellix
