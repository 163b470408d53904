#include "platform/ui/RotationGestureRecognizer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pellix::ui {
namespace {
constexpr double rotationThreshold = 0.05;
}

double RotationGestureRecognizer::angle() const {
    const auto& t = touches();
    const core::Point2D a = t[0]->locationInWindow(), b = t[1]->locationInWindow();
    return std::atan2(b.y - a.y, b.x - a.x);
}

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
    double delta = a - lastAngle_;
    // The short way round, so crossing ±π does not jump.
    while (delta > std::numbers::pi) delta -= 2 * std::numbers::pi;
    while (delta < -std::numbers::pi) delta += 2 * std::numbers::pi;
    lastAngle_ = a;
    rotation_ += delta;
    const double time = timestampOf(touches);
    if (time > lastTime_) velocity_ = delta / (time - lastTime_);
    lastTime_ = time;
    if (state() == GestureState::possible) {
        if (std::abs(rotation_) >= rotationThreshold) setState(GestureState::began);
    } else if (isRunning(state())) {
        setState(GestureState::changed);
    }
}

void RotationGestureRecognizer::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    const std::size_t left = this->touches().size() - std::min(touches.size(), this->touches().size());
    if (isRunning(state()) && left < 2) {
        setState(GestureState::ended);
    } else if (state() == GestureState::possible && left == 0) {
        setState(GestureState::failed);
    }
}

void RotationGestureRecognizer::reset() {
    lastAngle_ = rotation_ = velocity_ = lastTime_ = 0;
}

}  // namespace pellix::ui
