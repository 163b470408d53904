/*
 * Follows the centroid of the fingers in window coordinates and reads a drag from two points,
 * start_ and current_, whose difference is the translation. When a finger joins or lifts, both
 * points shift by the same jump, so the difference holds. Views come in only when a translation or
 * velocity is read or set, through a conversion of vectors.
 */
#include "platform/ui/PanGestureRecognizer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/View.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui {
namespace {
constexpr double panThreshold = 10;

}  // namespace

// Falls back to current_ when no finger remains, so a caller sees no jump and nothing is divided
// by zero.
core::Point2D PanGestureRecognizer::centroidWithout(const TouchSet& leaving) const {
    core::Point2D sum;
    int n = 0;
    for (const auto& t : touches()) {
        if (std::find(leaving.begin(), leaving.end(), t) != leaving.end()) continue;
        sum.x += t->locationInWindow().x;
        sum.y += t->locationInWindow().y;
        ++n;
    }
    return n ? core::Point2D{sum.x / n, sum.y / n} : current_;
}

// A vector is the difference of two converted points, the origin and v, so a view's offset in the
// window cancels out and its scale or turn stays.
core::Point2D PanGestureRecognizer::toView(core::Point2D v, const View* view) const {
    if (!view) return v;
    const Window* w = view->window();
    const core::Point2D a = view->convertPointFrom({0, 0}, w), b = view->convertPointFrom(v, w);
    return {b.x - a.x, b.y - a.y};
}

core::Point2D PanGestureRecognizer::translationIn(const View* view) const {
    return toView({current_.x - start_.x, current_.y - start_.y}, view);
}

void PanGestureRecognizer::setTranslation(core::Point2D translation, const View* view) {
    core::Point2D inWindow = translation;
    if (view) {
        const Window* w = view->window();
        const core::Point2D a = view->convertPointTo({0, 0}, w), b = view->convertPointTo(translation, w);
        inWindow = {b.x - a.x, b.y - a.y};
    }
    // Moves the start, not the fingers: with current_.x at 150 and a translation of 20 the start
    // becomes 130.
    start_ = {current_.x - inWindow.x, current_.y - inWindow.y};
}

core::Point2D PanGestureRecognizer::velocityIn(const View* view) const { return toView(velocity_, view); }

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const TouchEvent&) {
    const core::Point2D now = centroidWithout({});
    // touches() already holds the new fingers, so equal counts mean none was down before.
    if (this->touches().size() == touches.size()) {
        start_ = current_ = now;
    } else {
        // A finger joined: count from a start moved as far as the centroid jumped.
        start_ = {start_.x + now.x - current_.x, start_.y + now.y - current_.y};
        current_ = now;
    }
    lastTime_ = timestampOf(touches);
    if (static_cast<int>(this->touches().size()) > maximumNumberOfTouches && state() == GestureState::possible)
        setState(GestureState::failed);
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const TouchEvent&) {
    const core::Point2D now = centroidWithout({});
    const double time = timestampOf(touches);
    // Runs before current_ and lastTime_ are overwritten; two events with the same timestamp keep
    // the earlier velocity.
    if (time > lastTime_) velocity_ = {(now.x - current_.x) / (time - lastTime_), (now.y - current_.y) / (time - lastTime_)};
    lastTime_ = time;
    current_ = now;
    const int fingers = static_cast<int>(this->touches().size());
    if (state() == GestureState::possible) {
        if (fingers < minimumNumberOfTouches || fingers > maximumNumberOfTouches) return;
        if (std::hypot(current_.x - start_.x, current_.y - start_.y) >= panThreshold) setState(GestureState::began);
    } else if (isRunning(state())) {
        setState(GestureState::changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    if (touches.size() >= this->touches().size()) {
        setState(isRunning(state()) ? GestureState::ended : GestureState::failed);
        return;
    }
    const core::Point2D now = centroidWithout(touches);
    // Start 100, current 130 and the centroid of the remaining fingers at 180: the start becomes
    // 150 and the translation stays 30.
    start_ = {start_.x + now.x - current_.x, start_.y + now.y - current_.y};
    current_ = now;
}

void PanGestureRecognizer::reset() {
    start_ = current_ = {};
    velocity_ = {};
    lastTime_ = 0;
}

}  // namespace pellix::ui
