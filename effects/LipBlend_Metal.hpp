#pragma once
#include "effects/GlimoraBlendBase.hpp"

namespace pellix {

// The lip tool's pass: the mouth scaled, widened and heightened.
class LipBlend_Metal : public GlimoraBlendBase {
public:
    explicit LipBlend_Metal(core::Size2D size);

    float sliderValueSize() const { return _sliderValueSize; }
    float sliderValueWidth() const { return _sliderValueWidth; }
    float sliderValueHeight() const { return _sliderValueHeight; }
    void setSliderValueSize(float value) { _sliderValueSize = value * -0.25f; }
    void setSliderValueWidth(float value) { _sliderValueWidth = value * 0.25f; }
    void setSliderValueHeight(float value) { _sliderValueHeight = value * 0.25f; }

    // Contour to nose base on each side: points 42 to 53 and 48 to 57.
    float leftMouthLen = 0, rightMouthLen = 0;

    void updateLandmarks(std::vector<float>& landmarks) override;
    // Both arguments are ignored: the pass reshapes its current texture into its blend texture.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;

private:
    float _sliderValueSize = 0, _sliderValueWidth = 0, _sliderValueHeight = 0;
};

}  // namespace pellix
