#pragma once
#include "effects/LookupBlend_Metal.hpp"
#include "foundation/Tune.hpp"

namespace pellix {

// The light effect's pass: it shows a picture composed elsewhere (the overlay laid over the photo)
// as its result, whatever the intensity; the slider acts on the overlay's opacity instead.
class LightFXBlend_Metal : public LookupBlend_Metal {
public:
    explicit LightFXBlend_Metal(core::Size2D size);

    // Kept for the owner; the pass does not read it.
    TunePtr selectedTune;

    // The picture becomes `filteredTexture`; the second picture is not used.
    void generateFilteredTexture(const img::ImagePtr& image, const img::ImagePtr& lookup) override;
    using LookupBlend_Metal::generateFilteredTexture;
    // `filteredTexture` (texture 0) copied into the cleared blend texture; the picture, the mask and
    // the intensity play no part.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
    using LookupBlend_Metal::drawWithTexture;
};

}  // namespace pellix
