#include "effects/HairRecolorBlend_Metal.hpp"

#include "content/ColourCode.hpp"
#include "effects/MakeupQuads.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "resources/shaders/HairColouring.hpp"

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

// The quad around every pixel the hair mask touches at all: the colour fades out with the mask's
// soft edge instead of stopping at the box of its brighter pixels.
std::vector<float> hairQuad(const gpu::TexturePtr& mask) { return brightBoxQuad(mask, 0, 1); }

}  // namespace

HairRecolorBlend_Metal::HairRecolorBlend_Metal(core::Size2D size, std::shared_ptr<FaceData> faceData)
    : BaseBlend_Metal("makeupHair_vertex", "makeupHair_fragment", size), faceData_(std::move(faceData)) {}

void HairRecolorBlend_Metal::initialise() {
    BaseBlend_Metal::initialise();
    quadCopy_ = MetalShader::make<QuadCopy_Metal>();
    if (faceData_) maskTexture = resources->getTextureFrom(faceData_->mask_hair);
}

void HairRecolorBlend_Metal::resetVertexData() { _vertexData.reset(); }

void HairRecolorBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {}

void HairRecolorBlend_Metal::switchTexture() {
    BaseBlend_Metal::switchTexture();
    drawn_.forget();
}

void HairRecolorBlend_Metal::redraw() {
    if (hairModel) applyHairModel(hairModel, false);
}

void HairRecolorBlend_Metal::applyHairModel(const HairRecolorModelPtr& model, bool reloadLookups) {
    if (reloadLookups) {
        _lutTextureWhite = nullptr;
        _lutTextureDark = nullptr;
        drawn_.forget();
    }
    // The hair's draw rewrites its whole quad from the current picture.
    if (maskTexture && !_vertexData) _vertexData = hairQuad(maskTexture);
    drawn_.restore(*this, *quadCopy_, _vertexData ? &*_vertexData : nullptr);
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
    // Found before the pass begins: finding it waits for the queue.
    if (!_vertexData) _vertexData = hairQuad(maskTexture);
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "HairBlend CommandBuffer";
    auto encoder = beginMakeupPass(buffer, blenedTexture(), pipelineState);
    encoder->setVertexBytes(_vertexData->data(), _vertexData->size() * sizeof(float), 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setFragmentTexture(currentTexture(), 0);
    encoder->setFragmentTexture(maskTexture, 1);
    // The method's colour tables stand for the lookups (see "makeupHair_fragment").
    const std::array<float, 3> weights{hairModel->opacityTune->convertValue(), hairModel->intensityTune->convertValue(), 0.2f};
    encoder->setFragmentBuffer(tablesFor(whiteLookup, darkLookup, method, colorDown, colorUp, weights[1]), 0, 6);
    const std::vector<float>& q = *_vertexData;
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    const std::array<float, 4> box{(q[0] + 1) * 0.5f * w, (1 - q[5]) * 0.5f * h, (q[2] - q[0]) * 0.5f * w,
                                   (q[5] - q[1]) * 0.5f * h};
    encoder->setFragmentBytes(box.data(), sizeof box, 7);
    const std::int64_t width = currentTexture()->width(), height = currentTexture()->height();
    encoder->setFragmentBytes(&width, sizeof width, 0);
    encoder->setFragmentBytes(&height, sizeof height, 1);
    encoder->setFragmentBytes(weights.data(), sizeof weights, 2);
    encoder->setFragmentBytes(&method, sizeof method, 3);
    encoder->setFragmentBytes(colorDown.data(), sizeof colorDown, 4);
    encoder->setFragmentBytes(colorUp.data(), sizeof colorUp, 5);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    buffer->commit();
    drawn_.add(*_vertexData);
}

const gpu::BufferPtr& HairRecolorBlend_Metal::tablesFor(const gpu::TexturePtr& white, const gpu::TexturePtr& dark,
                                                        std::int64_t method, const std::array<float, 4>& down,
                                                        const std::array<float, 4>& up, float intensity) {
    constexpr int entries = shaders::HairColourTable::entries;
    shaders::HairColouring colouring;
    colouring.method = method;
    colouring.colourDown = {down[0], down[1], down[2], down[3]};
    colouring.colourUp = {up[0], up[1], up[2], up[3]};
    colouring.intensity = intensity;
    colouring.whiteLookup = 2;
    colouring.darkLookup = 3;
    const bool twoColours = method == shaders::hairOmbre || method == shaders::hairGradient;
    if (!(tables_ && tables_->method == method && tables_->down == down && tables_->up == up && tables_->white == white &&
          tables_->dark == dark)) {
        // The method's colours: lookups and colour models, once per look.
        gpu::FragmentBindings bindings;
        bindings.textures[2] = white.get();
        bindings.textures[3] = dark.get();
        gpu::FragmentContext context;
        context.bindings = &bindings;
        std::vector<gpu::float4> colours(2 * entries);
        shaders::HairColourTable::fill(colours.data(), context, colouring, false);
        if (twoColours) shaders::HairColourTable::fill(colours.data() + entries, context, colouring, true);
        tables_ = Tables{method, down, up, white, dark, std::move(colours), -1, nullptr};
    }
    if (tables_->intensity != intensity || !tables_->both) {
        // Ombre and gradient finish each pixel by its place; the others are finished here.
        std::vector<gpu::float4> finished = tables_->colours;
        if (!twoColours) {
            for (int i = 0; i < entries; ++i) {
                const int r = i % shaders::HairColourTable::levels, g = i / shaders::HairColourTable::levels % shaders::HairColourTable::levels,
                          b = i / (shaders::HairColourTable::levels * shaders::HairColourTable::levels);
                constexpr float step = 1.0f / (shaders::HairColourTable::levels - 1);
                const gpu::float4 hair{r * step, g * step, b * step, 1};
                finished[i] = shaders::combineHair(colouring, hair, finished[i], finished[i], 0, 0);
            }
            std::copy(finished.begin(), finished.begin() + entries, finished.begin() + entries);
        }
        // Then the first table again as bytes.
        finished.resize(2 * entries + entries / 4 + 1);
        auto* packed = reinterpret_cast<std::uint32_t*>(finished.data() + 2 * entries);
        for (int i = 0; i < entries; ++i) packed[i] = shaders::HairColourTable::packed(finished[i]);
        tables_->both = resources->device->newBuffer(finished.data(), entries * (2 * sizeof(gpu::float4) + sizeof(std::uint32_t)));
        tables_->intensity = intensity;
    }
    return tables_->both;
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
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "HairBlend CommandBuffer";
    auto encoder = beginMakeupPass(buffer, blenedTexture(), pipelineState, gpu::LoadAction::clear);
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
