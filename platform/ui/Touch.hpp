#pragma once
#include <memory>
#include <vector>

#include "platform/core/Geometry.hpp"

namespace pellix::ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { began, moved, stationary, ended, cancelled };
// What touches: a finger on the screen, or a pointer (a mouse) whose button is held, which covers
// nothing of what it points at.
enum class TouchType { direct, indirectPointer };

// One finger on the screen, from touch-down to lift. Its view is the one hit when it came down.
class Touch {
public:
    int identifier() const { return identifier_; }
    TouchPhase phase() const { return phase_; }
    TouchType type() const { return type_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    Window* window() const { return window_; }
    View* view() const;

    // Where the finger is, in a view's coordinates (the window's when the view is null).
    core::Point2D locationIn(const View* view) const;
    core::Point2D previousLocationIn(const View* view) const;
    core::Point2D locationInWindow() const { return location_; }

    const std::vector<std::weak_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

private:
    friend class TouchDispatcher;
    int identifier_ = 0;
    TouchPhase phase_ = TouchPhase::began;
    TouchType type_ = TouchType::direct;
    double timestamp_ = 0;
    int tapCount_ = 1;
    Window* window_ = nullptr;
    std::weak_ptr<View> view_;
    core::Point2D location_, previous_;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
    bool deliveredToView_ = false;  // the view has seen the touch begin
    bool cancelledForView_ = false; // a recogniser took the touch from the view
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The touches of one moment: those that changed are passed alongside.
class TouchEvent {
public:
    TouchEvent(TouchSet all, double timestamp) : all_(std::move(all)), timestamp_(timestamp) {}
    const TouchSet& allTouches() const { return all_; }
    TouchSet touchesFor(const View* view) const;
    double timestamp() const { return timestamp_; }

private:
    TouchSet all_;
    double timestamp_;
};

// Something that takes touches; what it does not handle goes to the next responder.
class Responder {
public:
    virtual ~Responder() = default;
    virtual Responder* nextResponder() const { return nullptr; }
    virtual void touchesBegan(const TouchSet& touches, const TouchEvent& event);
    virtual void touchesMoved(const TouchSet& touches, const TouchEvent& event);
    virtual void touchesEnded(const TouchSet& touches, const TouchEvent& event);
    virtual void touchesCancelled(const TouchSet& touches, const TouchEvent& event);
};

}  // namespace pellix::ui
