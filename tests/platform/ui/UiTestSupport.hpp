#pragma once
#include <memory>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui::test {

// A finger driven through a window, with time taken from the current clock.
class Finger {
public:
    Finger(Window& window, int id = 1) : window_(window), id_(id) {}
    void down(core::Point2D p) { send(TouchPhase::began, p); }
    void move(core::Point2D p) { send(TouchPhase::moved, p); }
    void up(core::Point2D p) { send(TouchPhase::ended, p); }
    void cancel(core::Point2D p) { send(TouchPhase::cancelled, p); }
    void tap(core::Point2D p) {
        down(p);
        up(p);
    }
    // Down, a few moves in a straight line, up.
    void drag(core::Point2D from, core::Point2D to, int steps = 4) {
        down(from);
        for (int i = 1; i <= steps; ++i)
            move({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        up(to);
    }

private:
    void send(TouchPhase phase, core::Point2D p) {
        window_.sendTouches({{id_, phase, p}}, core::Clock::current().now());
    }
    Window& window_;
    int id_;
};

// Two fingers on a horizontal line about a centre, `spread` points apart, with time taken from the
// current clock.
class TwoFingers {
public:
    explicit TwoFingers(Window& window, int firstId = 11) : window_(window), id_(firstId) {}
    void down(core::Point2D centre, double spread) { send(TouchPhase::began, centre, spread); }
    void move(core::Point2D centre, double spread) { send(TouchPhase::moved, centre, spread); }
    void up(core::Point2D centre, double spread) { send(TouchPhase::ended, centre, spread); }

private:
    void send(TouchPhase phase, core::Point2D c, double spread) {
        window_.sendTouches({{id_, phase, {c.x - spread / 2, c.y}}, {id_ + 1, phase, {c.x + spread / 2, c.y}}},
                            core::Clock::current().now());
    }
    Window& window_;
    int id_;
};

// Two fingers about a centre, moved from one distance apart to another in steps, then lifted.
inline void pinch(Window& window, core::Point2D centre, double fromSpread, double toSpread, int steps = 4) {
    TwoFingers fingers(window);
    fingers.down(centre, fromSpread);
    for (int i = 1; i <= steps; ++i) fingers.move(centre, fromSpread + (toSpread - fromSpread) * i / steps);
    fingers.up(centre, toSpread);
}

inline std::shared_ptr<Window> makeWindow(double width = 320, double height = 480) {
    auto window = std::make_shared<Window>(core::Rect2D{{0, 0}, {width, height}});
    window->setSafeAreaInsets({});
    return window;
}

}  // namespace pellix::ui::test
