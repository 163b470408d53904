/*
 * Judges a stroke by how far the fingers' centre has moved since the last finger came down. The
 * first move that reaches the minimum distance decides the outcome for good, as ended or failed;
 * shorter moves leave it open until time runs out or a finger lifts.
 */
#include "platform/ui/SwipeGestureRecognizer.hpp"

#include <cmath>

namespace pellix::ui {

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
    if (static_cast<int>(this->touches().size()) > numberOfTouchesRequired) return setState(GestureState::failed);
    // The stroke is measured from where all its fingers are down.
    start_ = locationIn(nullptr);
    // Zero means no time yet, so later fingers restart the distance but not the clock.
    if (!startTime_) startTime_ = event.timestamp();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const TouchEvent& event) {
    if (!start_ || static_cast<int>(this->touches().size()) != numberOfTouchesRequired) return;
    if (event.timestamp() - startTime_ > maximumDuration) return setState(GestureState::failed);
    const core::Point2D now = locationIn(nullptr);
    const double dx = now.x - start_->x, dy = now.y - start_->y;
    if (std::hypot(dx, dy) < minimumDistance) return;
    const bool horizontal = std::abs(dx) >= std::abs(dy);
    // y grows downwards, so a positive dy is a stroke down.
    const unsigned took = horizontal ? (dx > 0 ? swipeDirectionRight : swipeDirectionLeft)
                                     : (dy > 0 ? swipeDirectionDown : swipeDirectionUp);
    // Mostly along one axis: at least twice as far as across it.
    const bool straight = horizontal ? std::abs(dx) >= 2 * std::abs(dy) : std::abs(dy) >= 2 * std::abs(dx);
    // A move of (60, 20) passes as a swipe right, since 60 >= 40; (60, 40) fails, since 60 < 80.
    setState(straight && (direction & took) ? GestureState::ended : GestureState::failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const TouchEvent&) {
    if (state() == GestureState::possible) setState(GestureState::failed);
}

void SwipeGestureRecognizer::reset() {
    start_.reset();
    startTime_ = 0;
}

}  // namespace pellix::ui
