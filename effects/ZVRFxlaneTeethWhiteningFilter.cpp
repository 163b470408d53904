/*
 * Whitens teeth by replacing each pixel's colour with a faintly tinted grey and then brightening
 * the middle tones. The group takes its input at the colour shift, which feeds the tone curve,
 * whose output is the group's. The tint is worked out once when the stage is built, so the row
 * loop does simple arithmetic per channel.
 */
#include "effects/ZVRFxlaneTeethWhiteningFilter.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace pellix {
namespace {

// The colour of a hue at full saturation and value.
std::array<float, 3> hueColour(double hue) {
    const double h = hue * 6;
    // The remainder brings a hue of 1 back to sector 0, the same red as hue 0. For 10/360, h is
    // about 0.167, which gives sector 0 and the colour (1, 0.167, 0).
    const int sector = int(std::floor(h)) % 6;
    const float f = float(h - std::floor(h));
    switch (sector) {
        case 0: return {1, f, 0};
        case 1: return {1 - f, 1, 0};
        case 2: return {0, 1, f};
        case 3: return {0, 1 - f, 1};
        case 4: return {f, 0, 1};
        default: return {1, 0, 1 - f};
    }
}

class ColourShift final : public filters::ColourStage {
public:
    ColourShift() {
        const auto hue = hueColour(TeethColourShiftFilter::kHue);
        const float s = float(TeethColourShiftFilter::kSaturation), grey = 128.0f / 255;
        // With a saturation of about 0.042 the tint comes to roughly (0.523, 0.488, 0.481).
        for (int c = 0; c < 3; ++c) tint_[c] = grey * (1 - s) + hue[c] * s;
    }
    void apply(const filters::ColourRow& row) const override {
        for (int i = 0; i < row.count; ++i) {
            // Taken before the channels are overwritten, since the loop below writes into the same
            // row. A largest channel of 0.75 gives p = 0.5 and a red of 0.523 × 0.5 + 0.5 ≈ 0.76;
            // one of 0.25 gives p = −0.5 and a red of about 0.26.
            const float p = 2 * std::max({row.red[i], row.green[i], row.blue[i]}) - 1;
            float* channels[3] = {&row.red[i], &row.green[i], &row.blue[i]};
            for (int c = 0; c < 3; ++c) *channels[c] = p < 0 ? tint_[c] * (p + 1) : tint_[c] * (1 - p) + p;
        }
    }

private:
    float tint_[3];
};

}  // namespace

filters::ColourStagePtr TeethColourShiftFilter::stage() const { return std::make_shared<ColourShift>(); }

ZVRFxlaneTeethWhiteningFilter::ZVRFxlaneTeethWhiteningFilter()
    : colourShiftFilter(std::make_shared<TeethColourShiftFilter>()),
      toneCurveFilter(std::make_shared<filters::ToneCurveFilter>()) {
    toneCurveFilter->setRgbCompositeControlPoints({{0, 0}, {0.25, 0.25}, {0.45, 0.55}, {0.75, 0.75}, {1, 1}});
    addFilter(colourShiftFilter);
    addFilter(toneCurveFilter);
    colourShiftFilter->addTarget(toneCurveFilter);
    setInitialFilters({colourShiftFilter});
    setTerminalFilter(toneCurveFilter);
}

}  // namespace pellix
