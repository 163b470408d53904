/*
 * Makes window touches out of pointer, wheel and touch-surface input, with separate identifiers so
 * that all three can be down at once. Calls that don't fit the current state, such as a release
 * without a press, are dropped, which keeps each touch's phases in order. Two-finger gestures
 * share one centre, spread and angle: the first call puts both fingers down, later ones change a
 * value and send the pair again, until endTwoFingers lifts them.
 */
#include "platform/host/PointerInput.hpp"

#include <cmath>

#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TwoFingerGestureRecognizer.hpp"

namespace pellix::host {
namespace {
constexpr int pointerFinger = 1;
constexpr int firstOfTwo = 2, secondOfTwo = 3;
constexpr int firstSurfaceFinger = 100;  // identifiers of a touch surface's fingers start here
constexpr double startingSpread = 100;  // points between the two fingers when a gesture starts

// Whether the view under the point, or one holding it, follows two fingers (pinches or turns):
// elsewhere fingers made of the wheel would only press what lies under them.
bool takesTwoFingers(ui::Window& window, core::Point2D at) {
    for (ui::View* view = window.hitTest(at, nullptr); view; view = view->superview())
        for (const auto& recognizer : view->gestureRecognizers())
            if (dynamic_cast<const ui::TwoFingerGestureRecognizer*>(recognizer.get())) return true;
    return false;
}
}  // namespace

void PointerInput::press(core::Point2D p, double time) {
    if (pressed_) return;
    pressed_ = true;
    last_ = p;
    window_.sendTouches({{pointerFinger, ui::TouchPhase::began, p, ui::TouchType::indirectPointer}}, time);
}

void PointerInput::drag(core::Point2D p, double time) {
    // A move to the same place is dropped, so the window gets moved touches only for real
    // movement.
    if (!pressed_ || p == last_) return;
    last_ = p;
    window_.sendTouches({{pointerFinger, ui::TouchPhase::moved, p, ui::TouchType::indirectPointer}}, time);
}

void PointerInput::release(core::Point2D p, double time) {
    if (!pressed_) return;
    pressed_ = false;
    window_.sendTouches({{pointerFinger, ui::TouchPhase::ended, p, ui::TouchType::indirectPointer}}, time);
}

void PointerInput::placeTwoFingers(ui::TouchPhase phase, double time) {
    // The fingers lie opposite each other, half the spread from the centre. At centre (200, 300),
    // spread 100 and angle 0 they are at x = 150 and x = 250; a pinch by 1.1 moves them to 145 and
    // 255.
    const double dx = std::cos(angle_) * spread_ / 2, dy = std::sin(angle_) * spread_ / 2;
    window_.sendTouches({{firstOfTwo, phase, {centre_.x - dx, centre_.y - dy}},
                         {secondOfTwo, phase, {centre_.x + dx, centre_.y + dy}}},
                        time);
    lastTwoFingerTime_ = time;
}

void PointerInput::startTwoFingers(core::Point2D centre, double time) {
    // While the pair is down its centre stays: the one given to a later pinch or rotate is
    // ignored, and only dragTwoFingers moves it.
    if (twoFingers_) return;
    twoFingers_ = true;
    centre_ = centre;
    spread_ = startingSpread;
    angle_ = 0;
    placeTwoFingers(ui::TouchPhase::began, time);
}

void PointerInput::pinch(core::Point2D centre, double factor, double time) {
    // Refuses zero, negative and NaN factors. The spread is only ever multiplied during a gesture,
    // so a zero or NaN would stick until the fingers lift.
    if (!(factor > 0)) return;
    startTwoFingers(centre, time);
    spread_ *= factor;
    placeTwoFingers(ui::TouchPhase::moved, time);
}

void PointerInput::rotate(core::Point2D centre, double radians, double time) {
    startTwoFingers(centre, time);
    angle_ += radians;
    placeTwoFingers(ui::TouchPhase::moved, time);
}

void PointerInput::dragTwoFingers(core::Point2D centre, double time) {
    // The first call only puts the fingers down at the point; movement starts with the next.
    if (!twoFingers_) return startTwoFingers(centre, time);
    if (centre == centre_) return;
    centre_ = centre;
    placeTwoFingers(ui::TouchPhase::moved, time);
}

void PointerInput::touch(std::int64_t finger, ui::TouchPhase phase, core::Point2D p, double time) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    auto known = surfaceFingers_.find(finger);
    if (phase == ui::TouchPhase::began) {
        if (known != surfaceFingers_.end()) return;
        // Every landing takes the next identifier, even when the surface reuses its own number.
        // They run from 100 to 100099 and then start over.
        known = surfaceFingers_.emplace(finger, firstSurfaceFinger + nextSurfaceIdentifier_++ % 100000).first;
    } else if (known == surfaceFingers_.end()) {
        return;
    }
    // Copied out first, because the erase below makes the iterator invalid.
    const int identifier = known->second;
    if (phase == ui::TouchPhase::ended || phase == ui::TouchPhase::cancelled) surfaceFingers_.erase(known);
    window_.sendTouches({{identifier, phase, p}}, time);
}

void PointerInput::wheel(core::Point2D at, core::Point2D notches, bool turns, double time) {
    // Scrolling is tried only while no pair is down, so a gesture under way keeps receiving the
    // wheel even if the pointer has moved over a list.
    if (!twoFingers_ && (ui::sendWheel(window_, at, notches) || !takesTwoFingers(window_, at))) return;
    // Some systems send Shift with the wheel as a sideways wheel.
    const double turned = notches.y != 0 ? notches.y : notches.x;
    // Two notches turn the fingers by 10 degrees or scale their spread by 1.1² = 1.21. A notch
    // back scales by 1/1.1, which undoes one forward.
    if (turns)
        rotate(at, turned * turnPerNotch, time);
    else
        pinch(at, std::pow(pinchPerNotch, turned), time);
}

void PointerInput::endTwoFingers(double time) {
    if (!twoFingers_) return;
    // The fingers lift where they last were, so ending a gesture adds no movement.
    placeTwoFingers(ui::TouchPhase::ended, time);
    twoFingers_ = false;
}

}  // namespace pellix::host
