/*
 * Shows a picture that is already composed: the second picture is dropped, and the draw binds only
 * the filtered texture as its input.
 */
#include "effects/LightFXBlend_Metal.hpp"

namespace pellix {

LightFXBlend_Metal::LightFXBlend_Metal(core::Size2D size)
    : LookupBlend_Metal(size, "commonBlend_vertex", "lightFX_fragment") {}

void LightFXBlend_Metal::generateFilteredTexture(const img::ImagePtr& image, const img::ImagePtr&) {
    generateFilteredTexture(image);
}

void LightFXBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {
    const Encoding e = beginBlend();
    e.encoder->setFragmentTexture(filteredTexture(), 0);
    endBlend(e);
}

}  // namespace pellix
