/*
 * Draws the face-shape pass from three sliders and two mouth lengths, which are measured in
 * updateLandmarks.
 */
#include "effects/FaceBlend_Metal.hpp"

namespace pellix {

FaceBlend_Metal::FaceBlend_Metal(core::Size2D size) : GlimoraBlendBase(size, "glimoraBlend_vertex", "faceBlend_fragment") {}

void FaceBlend_Metal::updateLandmarks(std::vector<float>& landmarks) {
    setLandmarks(landmarks);
    // Measured after the copy, since landmark() reads the stored points; with no face both lengths
    // are 0.
    leftMouthLen = distance(landmark(33), landmark(42));
    rightMouthLen = distance(landmark(29), landmark(48));
}

void FaceBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {
    drawTuning("faceBlend CommandBuffer",
               {_sliderValueWidth, _sliderValueSmile, _sliderValueJaw, leftMouthLen, rightMouthLen});
}

}  // namespace pellix
