/*
 * Feeds the four eye sliders and the face's landmarks to the shared tuning draw.
 */
#include "effects/EyesBlend_Metal.hpp"

namespace pellix {

EyesBlend_Metal::EyesBlend_Metal(core::Size2D size) : GlimoraBlendBase(size, "glimoraBlend_vertex", "eyeBlend_fragment") {}

void EyesBlend_Metal::updateLandmarks(std::vector<float>& landmarks) { setLandmarks(landmarks); }

void EyesBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {
    // The order fixes the fragment buffer slots: these values take 0 to 3, the landmarks 4.
    drawTuning("eysBlend CommandBuffer", {_sliderValueSize, _sliderValueWidth, _sliderValueHeight, _sliderValueDistance});
}

}  // namespace pellix
