/*
 * Measures the distance between two fingers against base_, the distance that counts as scale 1,
 * and reports the ratio as the scale. base_ is taken while the gesture is still possible and moved
 * by setScale, so later moves count from the scale set there.
 */
#include "platform/ui/PinchGestureRecognizer.hpp"

#include <cmath>

namespace pellix::ui {
namespace {
constexpr double pinchThreshold = 5;
}

double PinchGestureRecognizer::spread() const {
    if (touches().size() < 2) return 0;
    const auto [a, b] = fingers();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double scale) {
    scale_ = scale;
    // Fingers 300 apart and a scale of 1.5 give a base of 200, so the same distance goes on
    // reading 1.5.
    if (scale > 0 && spread() > 0) base_ = spread() / scale;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet& touches, const TouchEvent&) {
    if (this->touches().size() >= 2 && state() == GestureState::possible) {
        base_ = spread();
        scale_ = 1;
    }
    lastTime_ = timestampOf(touches);
}

void PinchGestureRecognizer::touchesMoved(const TouchSet& touches, const TouchEvent&) {
    if (this->touches().size() < 2 || base_ <= 0) return;
    const double d = spread();
    const double time = timestampOf(touches);
    const double scale = d / base_;
    if (time > lastTime_) velocity_ = (scale - scale_) / (time - lastTime_);
    lastTime_ = time;
    if (state() == GestureState::possible) {
        if (std::abs(d - base_) < pinchThreshold) return;
        scale_ = scale;
        setState(GestureState::began);
    } else if (isRunning(state())) {
        scale_ = scale;
        setState(GestureState::changed);
    }
}

void PinchGestureRecognizer::reset() {
    base_ = 0;
    scale_ = 1;
    velocity_ = 0;
}

}  // namespace pellix::ui
