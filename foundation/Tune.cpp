/*
 * Maps a slider position onto a tool's value only when convertValue or description is called, so
 * value can lag behind sliderValue until then. The factories all fill the fields through
 * createTuneForFace1.
 */
#include "foundation/Tune.hpp"

#include <cinttypes>
#include <cstdio>

namespace pellix {

float Tune::convertValue() {
    const float sliderWidth = sliderMaxValue - sliderMinValue;
    // A slider without width has no position to map; the value stays what it was.
    if (sliderWidth == 0) return value;
    // With values from -1 to 1 and a slider from -100 to 100, position 50 gives 1 - 2 * 50 / 200 =
    // 0.5.
    value = maxValue - (maxValue - minValue) * (sliderMaxValue - sliderValue) / sliderWidth;
    return value;
}

void Tune::reset() {
    value = defaultValue;
    sliderValue = 100;
}

Tune& Tune::setID(std::int64_t identifier) {
    tuneID = identifier;
    return *this;
}

std::string Tune::description() {
    const float converted = convertValue();
    char text[256];
    std::snprintf(text, sizeof text, "(%" PRId64 ") :: value:%0.2f (max:%0.2f && min:%0.2f) || default:%0.2f (slider:%0.2f)",
                  tuneID, converted, maxValue, minValue, defaultValue, sliderValue);
    return text;
}

std::shared_ptr<Tune> Tune::createTuneForFace1(float d, float lo, float hi, float s, float smin, float smax) {
    auto tune = std::make_shared<Tune>();
    tune->defaultValue = d;
    tune->value = d;
    tune->minValue = lo;
    tune->maxValue = hi;
    tune->sliderValue = s;
    tune->sliderMinValue = smin;
    tune->sliderMaxValue = smax;
    return tune;
}

std::shared_ptr<Tune> Tune::createTune(float d, float lo, float hi) {
    // The slider position does not follow d: converting right away gives hi.
    return createTuneForFace1(d, lo, hi, 100, 0, 100);
}

std::shared_ptr<Tune> Tune::createTuneHair(float d, float lo, float hi) {
    // On a 0 to 1 range, d = 0.3 puts the slider at 30, which converts back to 0.3.
    return createTuneForFace1(d, lo, hi, d * 100, 0, 100);
}

std::shared_ptr<Tune> Tune::createDefaultTune() {
    return createTune(0.5f, 0, 1);
}

}  // namespace pellix
