/*
 * Paints both lips with plain colours or with a look's overlay pictures, from the current texture
 * into the blend texture. applyLipModel restores the areas drawn before, loads missing overlays
 * and calls renderBothLips, which thumbnail also uses with built-in pictures. The lower lip is
 * drawn first and the upper lip on top of its result, by way of a scratch texture. Overlays and
 * lip quads are cached, so a new look needs reloadOverlays and changed masks need resetVertexData.
 * initialise has to run before any of this, as it makes the scratch texture and the masks.
 */
#include "effects/LipRecolorBlend_Metal.hpp"

#include <algorithm>
#include <cmath>

#include "content/ColourCode.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"

namespace pellix {
namespace {

// Four x, y pairs in clip space, in triangle strip order: bottom left, bottom right, top left, top
// right.
const std::vector<float> fullQuad{-1, -1, 1, -1, -1, 1, 1, 1};
constexpr std::array<float, 4> noColour{0, 0, 0, 0};

// The built-in pictures of the thumbnails, turned into textures once for the process.
struct ThumbnailTextures {
    gpu::TexturePtr lip, lowerMask, upperMask;
    bool complete() const { return lip && lowerMask && upperMask; }
};

const ThumbnailTextures& thumbnailTextures() {
    // Loaded on the first call, and the outcome is kept: a picture that fails then stays null, and
    // thumbnail returns nothing.
    static const ThumbnailTextures textures = [] {
        const auto load = [](const char* name) -> gpu::TexturePtr {
            const auto path = core::Bundle::path(name);
            auto image = path ? img::Image::load(*path) : core::Result<img::ImagePtr>(core::Error{"not in the bundle"});
            if (!image) {
                core::log(std::string("LipRecolorBlend_Metal:: no thumbnail picture ") + name + ": " + image.error());
                return nullptr;
            }
            return RenderingResources::shared().getTextureFrom(*image);
        };
        return ThumbnailTextures{load("lipthumb.png"), load("mask_lip_lower.png"), load("mask_lip_upper.png")};
    }();
    return textures;
}

// A picture's lightness (luma of the straight colour, 0…1) summed through a lip mask inside the
// lip's quad, and the mask's weight there: what the colour pass keeps each pixel's light and shade
// relative to is their quotient over both lips. The queue must have been waited for.
struct LightnessSum {
    double weighted = 0, weights = 0;

    void add(const gpu::Texture& picture, const gpu::Texture& mask, const std::vector<float>& quad) {
        // A quad is four corners of two floats; a shorter one marks no lip and adds nothing.
        if (quad.size() < 8) return;
        // Picture and mask are read at the same x and y, so the loop stays within the size both
        // have.
        const int width = std::min(picture.width(), mask.width()), height = std::min(picture.height(), mask.height());
        // Maps clip -1 … 1 to columns: at width 200, -0.5 gives column 50 and 0.5 gives column
        // 150. The clamp keeps a quad that reaches past the edge inside the row.
        const auto column = [&](float clip) { return std::clamp(static_cast<int>(std::floor((clip + 1) / 2 * width)), 0, width); };
        // Clip y points up while rows count down, hence 1 - clip: at height 100, 0.5 gives row 25.
        const auto row = [&](float clip) { return std::clamp(static_cast<int>(std::floor((1 - clip) / 2 * height)), 0, height); };
        const int x0 = column(std::min(quad[0], quad[2])), x1 = column(std::max(quad[0], quad[2]));
        const int y0 = row(std::max(quad[1], quad[5])), y1 = row(std::min(quad[1], quad[5]));
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* p = picture.row(y);
            const std::uint8_t* m = mask.row(y);
            for (int x = x0; x < x1; ++x) {
                // Pixels are four bytes in blue, green, red, alpha order; the mask's weight is its
                // red byte. Skipping alpha 0 also avoids a division by zero below.
                const int cover = m[4 * x + 2], alpha = p[4 * x + 3];
                if (cover == 0 || alpha == 0) continue;
                // The colour bytes are premultiplied, so dividing by alpha gives the straight
                // lightness: a weighted sum of 60 at alpha 120 is 0.5. The cover's 0 … 255 scale
                // cancels out in mean().
                weighted += cover * (0.114 * p[4 * x] + 0.587 * p[4 * x + 1] + 0.299 * p[4 * x + 2]) / alpha;
                weights += cover;
            }
        }
    }
    // A lip of middle lightness when the masks hold nothing.
    float mean() const { return weights > 0 ? static_cast<float>(weighted / weights) : 0.5f; }
};

std::array<float, 3> parametersOf(const LipRecolorModel& model) {
    // One spotlight value fills the first two slots. A model without tunes gets 0.7 and full
    // opacity.
    const float spotlight = model.spotlightTune ? model.spotlightTune->value : 0.7f;
    return {spotlight, spotlight, model.opacityTune ? model.opacityTune->value : 1.0f};
}

}  // namespace

LipRecolorBlend_Metal::LipRecolorBlend_Metal(core::Size2D size, std::shared_ptr<FaceData> faceData)
    : BaseBlend_Metal("lipRecolorVertex", "lipRecolorFragment", size), faceData_(std::move(faceData)) {}

void LipRecolorBlend_Metal::initialise() {
    BaseBlend_Metal::initialise();
    upperLipScratch_ = resources->getTextureOf(size);
    quadCopy_ = MetalShader::make<QuadCopy_Metal>();
    // Without face data the masks stay null, and applyLipModel returns before drawing.
    if (faceData_) {
        lowerLipMaskTexture = lowerLipMaskOrigin.make(faceData_->mask_lip_lower);
        upperLipMaskTexture = upperLipMaskOrigin.make(faceData_->mask_lip_up);
    }
}

// Computed at the first use and then kept. resetVertexData has to follow a change to the masks, or
// the draws go on using the old box.
const std::vector<float>& LipRecolorBlend_Metal::vertexDataForLowerLip() {
    if (!_vertexDataForLowerLip)
        _vertexDataForLowerLip = brightBoxQuad(lowerLipMaskTexture, 0.1, 50, lowerLipMaskOrigin.zeroOutside(lowerLipMaskTexture));
    return *_vertexDataForLowerLip;
}

const std::vector<float>& LipRecolorBlend_Metal::vertexDataForUpperLip() {
    if (!_vertexDataForUpperLip)
        _vertexDataForUpperLip = brightBoxQuad(upperLipMaskTexture, 0.1, 50, upperLipMaskOrigin.zeroOutside(upperLipMaskTexture));
    return *_vertexDataForUpperLip;
}

void LipRecolorBlend_Metal::resetVertexData() {
    _vertexDataForLowerLip.reset();
    _vertexDataForUpperLip.reset();
}

// Empty because a draw needs a model; applyLipModel and redraw do the work.
void LipRecolorBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {}

void LipRecolorBlend_Metal::switchTexture() {
    BaseBlend_Metal::switchTexture();
    drawn_.forget();
}

void LipRecolorBlend_Metal::redraw() {
    // Passing false keeps the loaded overlays, so a changed slider value costs no new texture
    // load.
    if (lipModel) applyLipModel(lipModel, false);
}

void LipRecolorBlend_Metal::applyLipModel(const LipRecolorModelPtr& model, bool reloadOverlays) {
    // Stored before the early returns, so that redraw can try the same look again later.
    lipModel = model;
    if (reloadOverlays) {
        _lowerLipOverlayTexture = nullptr;
        _upperLipOverlayTexture = nullptr;
        drawn_.forget();
    }
    if (!lowerLipMaskTexture || !upperLipMaskTexture || !model) return;
    // The lower lip's draw rewrites its whole quad from the current picture.
    drawn_.restore(*this, *quadCopy_, &vertexDataForLowerLip());
    if (!model->isColorOnly()) {
        // Loads only what is missing, so a picture that was not there is asked for again on the
        // next call.
        if (!_lowerLipOverlayTexture) _lowerLipOverlayTexture = resources->getTextureFrom(model->getLowerLipImage());
        if (!_upperLipOverlayTexture) _upperLipOverlayTexture = resources->getTextureFrom(model->getUpperLipImage());
        // A look whose pictures are not here yet is not drawn: no lip is painted with nothing.
        if (!_lowerLipOverlayTexture || !_upperLipOverlayTexture) {
            core::log("LipRecolorBlend_Metal:: the look's lip pictures are not downloaded; nothing drawn");
            return;
        }
    }
    renderBothLips(currentTexture(), *model, lowerLipMaskTexture, upperLipMaskTexture, _lowerLipOverlayTexture,
                   _upperLipOverlayTexture, vertexDataForLowerLip(), vertexDataForUpperLip(), blenedTexture());
    // Recorded once the lips are drawn, so that the next call's restore knows which areas to bring
    // back.
    drawn_.add(vertexDataForLowerLip());
    drawn_.add(vertexDataForUpperLip());
}

void LipRecolorBlend_Metal::renderBothLips(const gpu::TexturePtr& source, const LipRecolorModel& model,
                                           const gpu::TexturePtr& lowerMask, const gpu::TexturePtr& upperMask,
                                           const gpu::TexturePtr& lowerOverlay, const gpu::TexturePtr& upperOverlay,
                                           const std::vector<float>& lowerQuad, const std::vector<float>& upperQuad,
                                           const gpu::TexturePtr& target) {
    const auto parameters = parametersOf(model);
    const bool colours = model.isColorOnly();
    const auto colour = [&](const std::optional<std::string>& code) { return colours ? rgbaColor(code) : noColour; };
    // Both lips keep their light and shade relative to the mouth's: the upper lip, mostly in
    // shadow, stays darker than the lower.
    resources->flushCommandQueue();
    // The sums read texture bytes on the CPU, which is why the queue is flushed first. Both are
    // taken from the source before either lip is drawn, so the lower lip's new colour does not
    // shift the upper lip's shading.
    LightnessSum lips;
    lips.add(*source, *lowerMask, lowerQuad);
    lips.add(*source, *upperMask, upperQuad);
    // The middle colour goes second here and first for the upper lip, so the two pairs follow one
    // order up the mouth: lower, lower middle, upper middle, upper.
    renderLip(source, lowerMask, colours ? nullptr : lowerOverlay, lowerQuad, parameters, colour(model.color_code_lower_lip),
              colour(model.color_code_lower_mid_lip), colours, target, nullptr, lips.mean());
    // The upper lip reads the lower lip's result, so it is drawn apart and then copied in.
    renderLip(target, upperMask, colours ? nullptr : upperOverlay, upperQuad, parameters,
              colour(model.color_code_upper_mid_lip), colour(model.color_code_upper_lip), colours, upperLipScratch_,
              nullptr, lips.mean());
    // Copies the upper lip's quad alone, leaving the rest of the target, with the lower lip, as
    // drawn.
    quadCopy_->copy(upperLipScratch_, target, upperQuad);
}

void LipRecolorBlend_Metal::renderLip(const gpu::TexturePtr& source, const gpu::TexturePtr& mask,
                                      const gpu::TexturePtr& overlay, const std::vector<float>& vertexData,
                                      const std::array<float, 3>& parameters, const std::array<float, 4>& colorA,
                                      const std::array<float, 4>& colorB, bool useColors, const gpu::TexturePtr& target,
                                      const gpu::CommandBufferPtr& commandBuffer, std::optional<float> lipLightness) {
    // A buffer passed in is only encoded into, and committing it is left to the caller; a buffer
    // made here is committed at the end.
    auto buffer = commandBuffer ? commandBuffer : resources->commandQueue->commandBuffer();
    auto encoder = beginMakeupPass(buffer, target, pipelineState);
    encoder->setVertexBytes(vertexData.data(), vertexData.size() * sizeof(float), 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setFragmentTexture(source, 0);
    encoder->setFragmentTexture(mask, 1);
    encoder->setFragmentTexture(overlay, 2);
    const std::uint8_t flag = useColors ? 1 : 0;
    encoder->setFragmentBytes(parameters.data(), sizeof parameters, 0);
    encoder->setFragmentBytes(colorA.data(), sizeof colorA, 1);
    encoder->setFragmentBytes(colorB.data(), sizeof colorB, 2);
    encoder->setFragmentBytes(&flag, 1, 3);
    // A caller that gives no lightness gets one measured over this lip alone, which needs the
    // queue flushed before the bytes are read.
    if (!lipLightness) {
        resources->flushCommandQueue();
        LightnessSum lip;
        if (source && mask) lip.add(*source, *mask, vertexData);
        lipLightness = lip.mean();
    }
    encoder->setFragmentBytes(&*lipLightness, sizeof(float), 4);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    if (!commandBuffer) buffer->commit();
}

img::ImagePtr LipRecolorBlend_Metal::thumbnail(const LipRecolorModel& model) {
    const auto& builtIn = thumbnailTextures();
    if (!builtIn.complete()) return nullptr;
    gpu::TexturePtr lowerOverlay, upperOverlay;
    if (!model.isColorOnly()) {
        lowerOverlay = resources->getTextureFrom(model.getLowerLipImage());
        upperOverlay = resources->getTextureFrom(model.getUpperLipImage());
        // Checked before anything is drawn, so a look with missing pictures leaves the blend
        // texture untouched.
        if (!lowerOverlay || !upperOverlay) return nullptr;
    }
    // The thumbnail is drawn over the whole blend texture, so the lip areas recorded for the photo
    // no longer describe what is in it.
    drawn_.forget();
    renderBothLips(builtIn.lip, model, builtIn.lowerMask, builtIn.upperMask, lowerOverlay, upperOverlay, fullQuad, fullQuad,
                   blenedTexture());
    return resources->imageFrom(blenedTexture());
}

}  // namespace pellix
