#pragma once
#include "render/BaseBlend_Metal.hpp"

namespace pellix {

// The teeth whitening pass: two whitened versions of the picture, one through the lookup picture
// "teeth_lookup_1.png", one through ZVRFxlaneTeethWhiteningFilter, made once per picture; every
// draw moves the picture to their mean through the teeth mask.
class TeethWhiteningBlend_Metal : public BaseBlend_Metal {
public:
    explicit TeethWhiteningBlend_Metal(core::Size2D size)
        : BaseBlend_Metal("common_vertex_func", "teethWhitening_fragment", size) {}

    gpu::TexturePtr filteredTexture;        // through the lookup
    gpu::TexturePtr fxlaneFilteredTexture;  // through the filter group

    // Makes both whitened versions of the picture; a missing picture changes nothing and says so.
    // With the face's teeth mask both keep the picture wherever that mask says there are no
    // teeth, so a stroke that strays onto the lips or the skin whitens nothing there.
    void generateTeethWhiteningFilterdTexture(const img::ImagePtr& image, const gpu::TexturePtr& teethMask = nullptr);

    // Into the blend texture (cleared): texture 0 the picture, 1 the mask, 2 and 3 the whitened
    // versions (unbound before the first preparation). Committed without waiting.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
    using BaseBlend_Metal::drawWithTexture;
};

}  // namespace pellix
