#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pellix {

// One slider parameter: the value a tool consumes, its range, and the slider position that drives it.
// Tunes are shared by reference (menu entry, content record and tool pass see one object), so they
// are made by the factories below and passed around as `TunePtr`.
class Tune {
public:
    float defaultValue = 0;
    float minValue = 0;
    float maxValue = 0;
    float value = 0;
    float sliderValue = 0;
    float sliderMinValue = 0;
    float sliderMaxValue = 0;
    std::int64_t tuneID = 0;

    // Maps the slider position linearly onto [minValue, maxValue] (positions outside the slider
    // range extrapolate), stores the result in `value` and returns it.
    float convertValue();
    // Back to the default value; the slider goes to 100 whatever its range.
    void reset();
    // Numbers the tune and returns it, so creation and numbering chain.
    Tune& setID(std::int64_t identifier);
    // "(id) :: value:… (max:… && min:…) || default:… (slider:…)"; converts (and stores) first.
    std::string description();

    // Default and value d in [lo, hi]; slider at 100 on 0 to 100.
    static std::shared_ptr<Tune> createTune(float d, float lo, float hi);
    // As createTune, but the slider stands at d × 100, which matches d on a 0 to 1 range.
    static std::shared_ptr<Tune> createTuneHair(float d, float lo, float hi);
    // Default and value d in [lo, hi]; slider at s on smin to smax.
    static std::shared_ptr<Tune> createTuneForFace1(float d, float lo, float hi, float s, float smin, float smax);
    // 0.5 in [0, 1], slider at 100.
    static std::shared_ptr<Tune> createDefaultTune();
};

using TunePtr = std::shared_ptr<Tune>;
// A tool's slider parameters; a null element stands for an entry without a slider.
using TuneList = std::vector<TunePtr>;

}  // namespace pellix
