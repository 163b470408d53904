#pragma once
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/ui/Touch.hpp"

namespace pellix::ui {

class GestureRecognizer;
class Window;

// One finger's change as a host reports it, in window points.
struct TouchInput {
    int identifier = 0;
    TouchPhase phase = TouchPhase::began;
    core::Point2D location;
    TouchType type = TouchType::direct;  // read when the touch begins
};

// Delivers a window's touches: a new touch goes to the view hit under it and to the recognisers of
// that view and its ancestors; recognisers see each change before the views do. Also settles which
// recogniser may recognise when several follow the same touches.
class TouchDispatcher {
public:
    explicit TouchDispatcher(Window& window) : window_(window) {}

    void send(const std::vector<TouchInput>& changes, double timestamp);
    // Cancels every touch that is down (the window went away or lost its input).
    void cancelAll(double timestamp);
    std::size_t activeTouchCount() const { return touches_.size(); }

    // Arbitration, asked by recognisers.
    bool isDispatching() const { return dispatching_; }
    bool isBlocked(const GestureRecognizer& recognizer) const;
    void recognized(GestureRecognizer& recognizer);
    void failed(GestureRecognizer& recognizer);

private:
    void deliver(const TouchSet& changed, TouchPhase phase, const TouchEvent& event);
    // A new touch on `hit` is kept from every view while exclusive touches are involved.
    bool blockedByExclusiveTouch(const View& hit) const;
    void resetFinished();
    std::vector<std::shared_ptr<GestureRecognizer>> engaged() const;

    Window& window_;
    std::map<int, std::shared_ptr<Touch>> touches_;
    std::vector<std::weak_ptr<GestureRecognizer>> engaged_;
    bool dispatching_ = false;
    double lastTapTime_ = -1e9;
    core::Point2D lastTapLocation_;
    int lastTapCount_ = 0;
};

}  // namespace pellix::ui
