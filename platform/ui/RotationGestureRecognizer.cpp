/*
 * Follows the direction of the line between two fingers and adds up the small change of each
 * event, so a turn beyond half a circle keeps counting.
 */
#include "platform/ui/RotationGestureRecognizer.hpp"

#include <cmath>
#include <numbers>

namespace pellix::ui {
namespace {
constexpr double rotationThreshold = 0.05;
}

double RotationGestureRecognizer::angle() const {
    const auto [a, b] = fingers();
    return std::atan2(b.y - a.y, b.x - a.x);
}

// Later moves add to the written value, so writing 0 makes rotation() count from here.
void RotationGestureRecognizer::setRotation(double radians) { rotation_ = radians; }

void RotationGestureRecognizer::touchesBegan(const TouchSet& touches, const TouchEvent&) {
    if (this->touches().size() >= 2 && state() == GestureState::possible) {
        lastAngle_ = angle();
        rotation_ = 0;
    }
    lastTime_ = timestampOf(touches);
}

void RotationGestureRecognizer::touchesMoved(const TouchSet& touches, const TouchEvent&) {
    if (this->touches().size() < 2) return;
    const double a = angle();
    // Both angles lie within ±π, so the raw difference can be almost a full turn: from 3.1 to -3.1
    // it is -6.2, which becomes about 0.083.
    double delta = a - lastAngle_;
    // The short way round, so crossing ±π does not jump.
    while (delta > std::numbers::pi) delta -= 2 * std::numbers::pi;
    while (delta < -std::numbers::pi) delta += 2 * std::numbers::pi;
    lastAngle_ = a;
    rotation_ += delta;
    const double time = timestampOf(touches);
    // Events with equal timestamps keep the earlier velocity instead of dividing by zero.
    if (time > lastTime_) velocity_ = delta / (time - lastTime_);
    lastTime_ = time;
    if (state() == GestureState::possible) {
        if (std::abs(rotation_) >= rotationThreshold) setState(GestureState::began);
    } else if (isRunning(state())) {
        setState(GestureState::changed);
    }
}

void RotationGestureRecognizer::reset() {
    lastAngle_ = rotation_ = velocity_ = lastTime_ = 0;
}

}  // namespace pellix::ui
