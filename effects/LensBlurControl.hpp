#pragma once
#include "platform/core/Geometry.hpp"

namespace pellix {

// What a lens-blur slider sets: the blur radius, the width of the focus circle's transition ring,
// or the darkening outside it.
enum class LensBlurControlType : int { blur = 0, size = 1, brightness = 2 };

// One lens-blur setting as a value.
struct LensBlurControl {
    int type = 0;
    double value = 0;
    double sliderMaxValue = 0;
    double sliderMinValue = 0;
    double excludeBlurSize = 0;
    double blurRadiusInPixels = 0;
    core::Rect2D circleFrame;

    static LensBlurControl initWithType(int type, double value, double minValue, double maxValue,
                                        core::Rect2D circleFrame) {
        LensBlurControl control;
        control.type = type;
        control.value = value;
        control.sliderMinValue = minValue;
        control.sliderMaxValue = maxValue;
        control.circleFrame = circleFrame;
        return control;
    }
};

}  // namespace pellix
