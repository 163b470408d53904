#pragma once
#include <cstdint>
#include <map>
#include <numbers>

#include "platform/core/Geometry.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::host {

// Turns a pointer into touches: the pointer with its button down is one touch of the pointer type
// (what works above a finger works under the pointer); pinching and turning (from the wheel) are
// two fingers placed either side of the pointer, which move apart, together or round until the
// gesture ends; a two-finger drag is the same pair following the pointer. Fingers of a real touch
// surface are passed on as they are.
class PointerInput {
public:
    explicit PointerInput(ui::Window& window) : window_(window) {}

    // Window points; times in clock seconds.
    void press(core::Point2D p, double time);
    void drag(core::Point2D p, double time);  // only while pressed
    void release(core::Point2D p, double time);
    bool isPressed() const { return pressed_; }

    // Scales the distance between two fingers about the centre by a factor.
    void pinch(core::Point2D centre, double factor, double time);
    // Turns the two fingers about the centre.
    void rotate(core::Point2D centre, double radians, double time);
    // Puts the two fingers down about the point, or moves them together to it.
    void dragTwoFingers(core::Point2D centre, double time);
    // Lifts the two fingers.
    void endTwoFingers(double time);
    // The mouse wheel turned by `notches` (y above 0: away from the user; x above 0: to the
    // right) with the pointer at `at`: the list, grid or strip under the pointer that scrolls that
    // way scrolls (see ui::sendWheel). Elsewhere, over a view that pinches or turns, or while two
    // fingers are down, it pinches about the pointer, a notch at a time, or with `turns` (Shift
    // held) it turns the fingers; over anything else it does nothing.
    void wheel(core::Point2D at, core::Point2D notches, bool turns, double time);
    static constexpr double pinchPerNotch = 1.1;
    static constexpr double turnPerNotch = 5 * std::numbers::pi / 180;
    bool twoFingersDown() const { return twoFingers_; }
    double lastTwoFingerTime() const { return lastTwoFingerTime_; }

    // A finger of a touch surface, by the surface's own number for it; a position that is no
    // number is not passed on, and a finger that lifts is forgotten.
    void touch(std::int64_t finger, ui::TouchPhase phase, core::Point2D p, double time);
    std::size_t surfaceFingersDown() const { return surfaceFingers_.size(); }

private:
    void placeTwoFingers(ui::TouchPhase phase, double time);
    void startTwoFingers(core::Point2D centre, double time);

    ui::Window& window_;
    bool pressed_ = false;
    core::Point2D last_;
    bool twoFingers_ = false;
    core::Point2D centre_;
    double spread_ = 0, angle_ = 0, lastTwoFingerTime_ = 0;
    std::map<std::int64_t, int> surfaceFingers_;  // the surface's numbers to touch identifiers
    int nextSurfaceIdentifier_ = 0;
};

}  // namespace pellix::host
