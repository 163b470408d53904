/*
 * Colours the hair of a picture by a look, and renders a look's thumbnail from a bundled picture.
 * Applying a look follows a fixed order: find the quad around the mask, bring the result back to
 * the current picture, load the lookups that are missing, then draw the quad and record it for the
 * next restore. Quad, lookups and lookup table stay between calls, while the tunes are read at
 * each draw, so a redraw is enough after a tune change. The thumbnail pass shares none of this
 * state.
 */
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
    // The static keeps a failure too: once the load has ended in null it is not tried again, and
    // the message is logged a single time.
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
std::vector<float> hairQuad(const gpu::TexturePtr& mask, const MaskTextureOrigin& origin) {
    return brightBoxQuad(mask, 0, 1, origin.zeroOutside(mask));
}

}  // namespace

HairRecolorBlend_Metal::HairRecolorBlend_Metal(core::Size2D size, std::shared_ptr<FaceData> faceData)
    : BaseBlend_Metal("makeupHair_vertex", "makeupHair_fragment", size), faceData_(std::move(faceData)) {}

void HairRecolorBlend_Metal::initialise() {
    BaseBlend_Metal::initialise();
    quadCopy_ = MetalShader::make<QuadCopy_Metal>();
    if (faceData_) maskTexture = maskOrigin.make(faceData_->mask_hair);
}

// The quad is found again at the next apply or render. Call this after replacing `maskTexture`: a
// kept quad would cut off hair that the new mask has outside the old box.
void HairRecolorBlend_Metal::resetVertexData() { _vertexData.reset(); }

bool HairRecolorBlend_Metal::hasHair() const {
    // The colour follows the mask's red byte.
    const FaceMaskPtr mask = maskOrigin.maskOf(maskTexture);
    return mask && mask->highest(2) >= 128;
}

void HairRecolorBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {}

void HairRecolorBlend_Metal::switchTexture() {
    BaseBlend_Metal::switchTexture();
    // The recorded quads tell where the result texture was drawn on before the switch; forgetting
    // them makes the next apply copy the picture whole.
    drawn_.forget();
}

void HairRecolorBlend_Metal::redraw() {
    if (hairModel) applyHairModel(hairModel, false);
}

// Pass false for `reloadLookups` only with the look whose lookups are already loaded: just missing
// ones are fetched, so another look would be drawn with its own method and colours but the earlier
// look's lookups.
void HairRecolorBlend_Metal::applyHairModel(const HairRecolorModelPtr& model, bool reloadLookups) {
    if (reloadLookups) {
        _lutTextureWhite = nullptr;
        _lutTextureDark = nullptr;
        drawn_.forget();
    }
    // The hair's draw rewrites its whole quad from the current picture.
    if (maskTexture && !_vertexData) _vertexData = hairQuad(maskTexture, maskOrigin);
    // Comes before the test for a null look, so applying null takes the colour off and leaves the
    // plain picture. Without a mask there may be no quad to hand over.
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
    if (!_vertexData) _vertexData = hairQuad(maskTexture, maskOrigin);
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "HairBlend CommandBuffer";
    auto encoder = beginMakeupPass(buffer, blenedTexture(), pipelineState);
    encoder->setVertexBytes(_vertexData->data(), _vertexData->size() * sizeof(float), 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setFragmentTexture(currentTexture(), 0);
    encoder->setFragmentTexture(maskTexture, 1);
    // The lookup methods read their table instead of the lookups (see "makeupHair_fragment").
    const std::array<float, 3> weights{hairModel->opacityTune->convertValue(), hairModel->intensityTune->convertValue(), 0.2f};
    // Only these two methods get slot 6; for the others the table is neither built nor bound.
    if (method == shaders::hairLut || method == shaders::hairLutUp)
        encoder->setFragmentBuffer(lookupTableFor(whiteLookup, darkLookup), 0, 6);
    const std::vector<float>& q = *_vertexData;
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    // Turns the quad from clip space (-1 to 1, y up) into left, top, width and height in pixels,
    // with y down. In a pass of 200 by 100, a quad from x -0.5 to 0.5 and y 0 to 0.5 gives left
    // 0.5 * 0.5 * 200 = 50, top 0.5 * 0.5 * 100 = 25, width 100 and height 25.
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
    // Without this record the next restore would not know of this area, and the colour drawn here
    // could stay when the quad moves or the look is taken off.
    drawn_.add(*_vertexData);
}

const gpu::BufferPtr& HairRecolorBlend_Metal::lookupTableFor(const gpu::TexturePtr& white, const gpu::TexturePtr& dark) {
    // The textures are compared as objects, not by their pixels, so new contents written into the
    // same texture would not refresh the table.
    if (!(lookupTable_ && lookupTable_->white == white && lookupTable_->dark == dark)) {
        shaders::HairColouring colouring;
        colouring.whiteLookup = 2;
        colouring.darkLookup = 3;
        gpu::FragmentBindings bindings;
        // Slots 2 and 3 must match `whiteLookup` and `darkLookup` above. They belong to this set
        // of bindings alone; `renderHair` binds no texture there.
        bindings.textures[2] = white.get();
        bindings.textures[3] = dark.get();
        gpu::FragmentContext context;
        context.bindings = &bindings;
        std::vector<std::uint32_t> table(shaders::HairLookupTable::entries);
        shaders::HairLookupTable::fill(table.data(), context, colouring);
        lookupTable_ = LookupTable{white, dark, resources->device->newBuffer(table.data(), table.size() * sizeof(std::uint32_t))};
    }
    return lookupTable_->table;
}

HairRecolorThumb_Metal::HairRecolorThumb_Metal(core::Size2D size)
    : BaseBlend_Metal("common_vertex_func", "hair_fragment_func", size) {}

void HairRecolorThumb_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {}

void HairRecolorThumb_Metal::redraw() {
    if (hairModel) renderThumbnail(hairModel);
}

// Loads the lookups anew at each call. A null look also gives false and is stored, so a later
// redraw does nothing. True means the draw was committed, not that it has finished.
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
    // The lookups are bound directly here, without a table, and the byte slots differ from
    // `renderHair`: the method goes to 2 and the colours to 3 and 4, not to 3, 4 and 5.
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
