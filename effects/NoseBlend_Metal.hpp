#pragma once
#include "effects/GlimoraBlendBase.hpp"

namespace pellix {

// The nose tool's pass: the nose scaled, narrowed or widened, lifted, and its tip scaled. Size and
// tip are stored as factors (neutral 1), width and lift as offsets (neutral 0).
class NoseBlend_Metal : public GlimoraBlendBase {
public:
    explicit NoseBlend_Metal(core::Size2D size);

    float sliderValueSize() const { return _sliderValueSize; }
    float sliderValueWidth() const { return _sliderValueWidth; }
    float sliderValueLift() const { return _sliderValueLift; }
    float sliderValueTip() const { return _sliderValueTip; }
    void setSliderValueSize(float value) { _sliderValueSize = value * 0.1f + 1; }
    void setSliderValueWidth(float value) { _sliderValueWidth = value * -0.4f; }
    void setSliderValueLift(float value) { _sliderValueLift = value * 0.4f; }
    void setSliderValueTip(float value) { _sliderValueTip = value * 0.1f + 1; }

    // The nose's length, bottom centre (point 55) to the top of its crest (point 60).
    float noseLen = 0;

    void updateLandmarks(std::vector<float>& landmarks) override;
    // Both arguments are ignored: the pass reshapes its current texture into its blend texture.
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;

private:
    float _sliderValueSize = 1, _sliderValueWidth = 0, _sliderValueLift = 0, _sliderValueTip = 1;
};

}  // namespace pellix
