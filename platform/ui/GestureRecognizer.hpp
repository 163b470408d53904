#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/ui/Touch.hpp"

namespace pellix::ui {

class GestureRecognizer;
class TouchDispatcher;

enum class GestureState { possible, began, changed, ended, cancelled, failed };

// What an owner may decide about a recogniser; every answer has the platform's default.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& other) { return false; }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
};

// Watches the touches on its view (and the view's subviews) for one gesture. Discrete gestures go
// from possible to ended; continuous ones through began and changed to ended or cancelled; any may
// fail. Recognising one gesture makes the others on the same touches fail, unless a delegate lets
// them run together, and takes the touches from the views (cancelsTouchesInView).
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer() = default;

    // Actions run on began, changed, ended and cancelled, in the order added.
    void addTarget(const void* target, Action action);
    // A null target removes every action.
    void removeTarget(const void* target);

    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    // Disabling a running recogniser cancels it.
    void setEnabled(bool enabled);
    View* view() const { return view_; }
    std::weak_ptr<GestureRecognizerDelegate> delegate;
    bool cancelsTouchesInView = true;
    // This recogniser only recognises once the other, if it takes part, has failed.
    void requireToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The centroid of the touches followed (or last followed), in a view's coordinates.
    core::Point2D locationIn(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    core::Point2D locationOfTouch(std::size_t index, const View* view) const;
    // What made the touches followed (or last followed): fingers or a pointer.
    TouchType touchType() const { return lastTouchType_; }

protected:
    GestureRecognizer() = default;

    virtual void touchesBegan(const TouchSet& touches, const TouchEvent& event) {}
    virtual void touchesMoved(const TouchSet& touches, const TouchEvent& event) {}
    virtual void touchesEnded(const TouchSet& touches, const TouchEvent& event) {}
    virtual void touchesCancelled(const TouchSet& touches, const TouchEvent& event);
    // Back to the start, after a gesture ended, was cancelled or failed.
    virtual void reset() {}

    // Asks for a state. Beginning or recognising may be refused (the recogniser fails) or wait
    // for required recognisers to fail.
    void setState(GestureState state);
    // The touches followed that are down.
    const TouchSet& touches() const { return touches_; }
    static bool isRunning(GestureState s) { return s == GestureState::began || s == GestureState::changed; }
    static double timestampOf(const TouchSet& touches) { return touches.empty() ? 0 : touches.front()->timestamp(); }

private:
    friend class TouchDispatcher;
    friend class View;
    TouchDispatcher* dispatcher() const;
    bool mayBegin();
    bool waitsForRequired() const;
    bool anyRequiredRecognized() const;
    void commit(GestureState state);
    void fireActions();
    void resetIfFinished();
    void retryWaiting();

    View* view_ = nullptr;
    GestureState state_ = GestureState::possible;
    std::optional<GestureState> waiting_;
    std::vector<std::weak_ptr<GestureRecognizer>> required_;
    TouchSet touches_;
    std::vector<std::pair<const void*, Action>> targets_;
    bool enabled_ = true;
    bool engaged_ = false;  // has taken part in the touches since its last reset
    core::Point2D lastLocation_;
    TouchType lastTouchType_ = TouchType::direct;
};

}  // namespace pellix::ui
