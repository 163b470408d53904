/*
 * Passes the nose sliders and a measured nose length to the shared blend pass.
 */
#include "effects/NoseBlend_Metal.hpp"

namespace pellix {

NoseBlend_Metal::NoseBlend_Metal(core::Size2D size) : GlimoraBlendBase(size, "glimoraBlend_vertex", "noseBlend_fragment") {}

void NoseBlend_Metal::updateLandmarks(std::vector<float>& landmarks) {
    setLandmarks(landmarks);
    // Measured after setLandmarks, so the length belongs to the new points.
    noseLen = distance(landmark(55), landmark(60));
}

void NoseBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {
    drawTuning("noseBlend CommandBuffer", {_sliderValueSize, _sliderValueWidth, _sliderValueLift, _sliderValueTip, noseLen});
}

}  // namespace pellix
