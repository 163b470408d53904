#pragma once
#include "effects/GlimoraBlendBase.hpp"

namespace pellix {

// The eye tool's pass: both eyes enlarged or shrunk, widened, heightened, moved apart or together.
// Each setter stores the slider value scaled as the kernel reads it; each getter returns that.
class EyesBlend_Metal : public GlimoraBlendBase {
public:
    explicit EyesBlend_Metal(core::Size2D size);

    float sliderValueSize() const { return _sliderValueSize; }
    float sliderValueWidth() const { return _sliderValueWidth; }
    float sliderValueHeight() const { return _sliderValueHeight; }
    float sliderValueDistance() const { return _sliderValueDistance; }
    void setSliderValueSize(float value) { _sliderValueSize = value * -0.25f; }
    void setSliderValueWidth(float value) { _sliderValueWidth = value * -0.25f; }
    void setSliderValueHeight(float value) { _sliderValueHeight = value * 0.25f; }
    void setSliderValueDistance(float value) { _sliderValueDistance = value * -0.25f; }

    void updateLandmarks(std::vector<float>& landmarks) override;
    // Both arguments are ignored: the pass reshapes its current texture into its blend texture.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;

private:
    float _sliderValueSize = 0, _sliderValueWidth = 0, _sliderValueHeight = 0, _sliderValueDistance = 0;
};

}  // namespace pellix
