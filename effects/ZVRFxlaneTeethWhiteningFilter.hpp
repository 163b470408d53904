#pragma once
#include <memory>

#include "platform/filters/ColourFilter.hpp"
#include "platform/filters/FilterGroup.hpp"
#include "platform/filters/ToneCurveFilter.hpp"

namespace pellix {

// Turns colours into a slightly warm grey of the same brightness: black stays black, white white,
// a pixel whose largest channel is 0.5 becomes the tint (middle grey with 15/360 of the hue
// 10/360 in it), others mix black or white with the tint by their largest channel. Alpha kept.
class TeethColourShiftFilter : public filters::ColourFilter {
public:
    static constexpr double kHue = 10.0 / 360, kSaturation = 15.0 / 360;

protected:
    filters::ColourStagePtr stage() const override;
};

// The whitening filter group of the teeth tool: the colour shift, then a tone curve that lifts
// the middle tones ((0, 0), (0.25, 0.25), (0.45, 0.55), (0.75, 0.75), (1, 1) on all channels).
class ZVRFxlaneTeethWhiteningFilter : public filters::FilterGroup {
public:
    ZVRFxlaneTeethWhiteningFilter();

    std::shared_ptr<TeethColourShiftFilter> colourShiftFilter;
    std::shared_ptr<filters::ToneCurveFilter> toneCurveFilter;
};

}  // namespace pellix
