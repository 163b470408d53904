/*
 * Measures two mouth distances when landmarks arrive and passes them, after the three slider
 * amounts, to the shared tuning draw. Until updateLandmarks has run, both distances are 0.
 */
#include "effects/LipBlend_Metal.hpp"

namespace pellix {

LipBlend_Metal::LipBlend_Metal(core::Size2D size) : GlimoraBlendBase(size, "glimoraBlend_vertex", "lipBlend_fragment") {}

void LipBlend_Metal::updateLandmarks(std::vector<float>& landmarks) {
    setLandmarks(landmarks);
    leftMouthLen = distance(landmark(42), landmark(53));
    rightMouthLen = distance(landmark(48), landmark(57));
}

void LipBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {
    drawTuning("lipBlend CommandBuffer",
               {_sliderValueSize, _sliderValueWidth, _sliderValueHeight, leftMouthLen, rightMouthLen});
}

}  // namespace pellix
