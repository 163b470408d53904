/*
 * Counts taps as fingers go down and up, ending the gesture when enough have come and failing it
 * on a wrong number of fingers, on movement, or on a late or distant next tap. Between calls,
 * starts_ holds where the fingers landed, fingersThisTap_ the most that were down at once in this
 * tap, and generation_ a count that voids old deadlines. reset clears the progress of an attempt.
 */
#include "platform/ui/TapGestureRecognizer.hpp"

#include <cmath>

#include "platform/core/DispatchQueue.hpp"

namespace pellix::ui {
namespace {
constexpr double allowableMovement = 10;
constexpr double nextTapInterval = 0.35;
constexpr double nextTapDistance = 45;

double distance(core::Point2D a, core::Point2D b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const TouchEvent&) {
    ++generation_;  // a waiting next-tap deadline no longer applies
    // When all the fingers down are new, a fresh tap begins; a finger joining others keeps the
    // tap's count.
    if (this->touches().size() == touches.size()) fingersThisTap_ = 0;
    for (const auto& t : touches) {
        starts_[t->identifier()] = t->locationInWindow();
        if (!firstTap_) firstTap_ = t->locationInWindow();
        // Measured from the first finger of the first tap, so further fingers of the same tap must
        // land within this distance too.
        if (distance(*firstTap_, t->locationInWindow()) > nextTapDistance) return setState(GestureState::failed);
    }
    fingersThisTap_ = std::max<int>(fingersThisTap_, static_cast<int>(this->touches().size()));
    if (fingersThisTap_ > numberOfTouchesRequired) setState(GestureState::failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const TouchEvent&) {
    for (const auto& t : touches) {
        auto start = starts_.find(t->identifier());
        if (start != starts_.end() && distance(start->second, t->locationInWindow()) > allowableMovement)
            return setState(GestureState::failed);
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    if (this->touches().size() > touches.size()) return;  // fingers still down
    if (fingersThisTap_ != numberOfTouchesRequired) return setState(GestureState::failed);
    if (++taps_ >= numberOfTapsRequired) return setState(GestureState::ended);
    // A touch down or a reset raises generation_, so the deadline fails the gesture only if
    // neither came in time.
    const unsigned long long waitingFor = generation_;
    core::DispatchQueue::main().asyncAfter(nextTapInterval, [weak = weak_from_this(), waitingFor] {
        auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (self && self->generation_ == waitingFor && self->state() == GestureState::possible)
            self->setState(GestureState::failed);
    });
}

void TapGestureRecognizer::reset() {
    taps_ = 0;
    fingersThisTap_ = 0;
    ++generation_;
    starts_.clear();
    firstTap_.reset();
}

}  // namespace pellix::ui
