/*
 * Shares the finger bookkeeping of two-finger gestures.
 */
#include "platform/ui/TwoFingerGestureRecognizer.hpp"

#include <algorithm>

namespace pellix::ui {

std::pair<core::Point2D, core::Point2D> TwoFingerGestureRecognizer::fingers() const {
    const auto& t = touches();
    return {t[0]->locationInWindow(), t[1]->locationInWindow()};
}

void TwoFingerGestureRecognizer::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    // touches() still includes the fingers being lifted, so they are subtracted: two held and one
    // lifting leaves 1, which ends a running gesture. The min keeps the unsigned result from
    // wrapping.
    const std::size_t left = this->touches().size() - std::min(touches.size(), this->touches().size());
    if (isRunning(state()) && left < 2) {
        setState(GestureState::ended);
    } else if (state() == GestureState::possible && left == 0) {
        setState(GestureState::failed);
    }
}

}  // namespace pellix::ui
