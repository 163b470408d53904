#pragma once
#include "platform/filters/ProgramFilter.hpp"

namespace pellix {

// The last step of the beautify chain, of three inputs: 0 the picture smoothed by the bilateral
// filter, 1 its edges, 2 the picture itself. Away from edges, where the picture's colour is
// skin-like (reddish, neither too dark nor grey), it moves towards the smoothed picture by
// `intensity` (the program's "smoothDegree"); then every colour is lifted by the curve
// log(1 + 0.2 c) / log(1.2).
class FxlaneCombinationFilter : public filters::ProgramFilter {
public:
    FxlaneCombinationFilter();
    float intensity() const { return intensity_; }
    // Takes effect with the next frame; a value that is not a number is ignored.
    void setIntensity(float intensity);

private:
    float intensity_ = 0.5f;
};

}  // namespace pellix
