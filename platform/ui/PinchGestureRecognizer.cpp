#include "platform/ui/PinchGestureRecognizer.hpp"

#include <algorithm>
#include <cmath>

namespace pellix::ui {
namespace {
constexpr double pinchThreshold = 5;
}

double PinchGestureRecognizer::spread() const {
    const auto& t = touches();
    if (t.size() < 2) return 0;
    const core::Point2D a = t[0]->locationInWindow(), b = t[1]->locationInWindow();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double scale) {
    scale_ = scale;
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

void PinchGestureRecognizer::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    const std::size_t left = this->touches().size() - std::min(touches.size(), this->touches().size());
    if (isRunning(state()) && left < 2) {
        setState(GestureState::ended);
    } else if (state() == GestureState::possible && left == 0) {
        setState(GestureState::failed);
    }
}

void PinchGestureRecognizer::reset() {
    base_ = 0;
    scale_ = 1;
    velocity_ = 0;
}

}  // namespace pellix::ui
