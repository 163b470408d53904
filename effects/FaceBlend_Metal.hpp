#pragma once
#include "effects/GlimoraBlendBase.hpp"

namespace pellix {

// The face-shape tool's pass: smile (mouth corners raised), face width and jaw width.
class FaceBlend_Metal : public GlimoraBlendBase {
public:
    explicit FaceBlend_Metal(core::Size2D size);

    float sliderValueSmile() const { return _sliderValueSmile; }
    float sliderValueWidth() const { return _sliderValueWidth; }
    float sliderValueJaw() const { return _sliderValueJaw; }
    void setSliderValueSmile(float value) { _sliderValueSmile = value * 0.25f; }
    void setSliderValueWidth(float value) { _sliderValueWidth = value * -0.25f; }
    void setSliderValueJaw(float value) { _sliderValueJaw = value * -0.25f; }

    // Mouth corner to the contour beside it on each side: points 33 to 42 and 29 to 48.
    float leftMouthLen = 0, rightMouthLen = 0;

    void updateLandmarks(std::vector<float>& landmarks) override;
    // Both arguments are ignored: the pass reshapes its current texture into its blend texture.
    // The width value is bound before the smile value.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;

private:
    float _sliderValueSmile = 0, _sliderValueWidth = 0, _sliderValueJaw = 0;
};

}  // namespace pellix
