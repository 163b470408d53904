/*
 * Prepares two whitened versions of a picture and blends them in through a mask.
 * `generateTeethWhiteningFilterdTexture` does the costly work and leaves its results in the two
 * texture members, which each later draw binds beside the picture and the stroke mask. With a
 * teeth mask, the same pipeline is first used to limit each version to the teeth.
 */
#include "effects/TeethWhiteningBlend_Metal.hpp"

#include "effects/FullQuadDraw.hpp"
#include "effects/LookupBlend_Metal.hpp"
#include "effects/ZVRFxlaneTeethWhiteningFilter.hpp"
#include "platform/core/Console.hpp"
#include "platform/filters/PictureSource.hpp"

namespace pellix {

void TeethWhiteningBlend_Metal::generateTeethWhiteningFilterdTexture(const img::ImagePtr& image,
                                                                     const gpu::TexturePtr& teethMask) {
    const img::ImagePtr whitened = filters::PictureSource::filtered(image, std::make_shared<ZVRFxlaneTeethWhiteningFilter>());
    // Tested before either member is assigned, so a failure leaves the earlier two versions
    // together instead of mixing pictures.
    if (!whitened) {
        core::log("TeethWhiteningBlend_Metal: no picture to whiten; the whitened pictures stay as they were");
        return;
    }
    auto lookup = MetalShader::make<LookupBlend_Metal>(image->size());
    lookup->generateFilteredTexture(image, std::optional<std::string>("teeth_lookup_1.png"));
    filteredTexture = lookup->filteredTexture();
    fxlaneFilteredTexture = resources->getTextureFrom(whitened);
    if (!teethMask) return;
    // Each version kept to the teeth by this pass's own blend, so that where the teeth mask fades
    // out the colour cast goes before the lightening, as it does at the stroke mask's edge.
    const auto picture = resources->getTextureFrom(image);
    // Pointers to the members let the loop replace each texture in place.
    for (gpu::TexturePtr* version : {&filteredTexture, &fxlaneFilteredTexture}) {
        if (!*version) continue;
        // The draw reads `*version` while it writes its result, so the result needs a texture of
        // its own.
        auto kept = resources->getTextureOf(image->size());
        drawFullQuad(*resources, pipelineState, kept, "TeethWhiteBlend CommandBuffer", "TeethWhiteBlend",
                     [&](gpu::RenderCommandEncoder& encoder) {
                         encoder.setFragmentTexture(picture, 0);
                         encoder.setFragmentTexture(teethMask, 1);
                         // Each version goes through slot 2 by itself; slot 3 is bound just in
                         // `drawWithTexture`, where both versions take part.
                         encoder.setFragmentTexture(*version, 2);
                     });
        *version = std::move(kept);
    }
}

void TeethWhiteningBlend_Metal::drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) {
    drawFullQuad(*resources, pipelineState, blenedTexture(), "TeethWhiteBlend CommandBuffer", "TeethWhiteBlend",
                 [&](gpu::RenderCommandEncoder& encoder) {
                     // The picture is the caller's `texture`, not the pass's current texture, so
                     // the caller decides what is whitened.
                     encoder.setFragmentTexture(texture, 0);
                     encoder.setFragmentTexture(maskTexture, 1);
                     encoder.setFragmentTexture(filteredTexture, 2);
                     encoder.setFragmentTexture(fxlaneFilteredTexture, 3);
                 });
}

}  // namespace pellix
