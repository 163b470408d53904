#pragma once
#include <functional>
#include <vector>

#include "platform/ui/View.hpp"

namespace pellix::ui {

// Events a control sends to its targets, combined with |.
enum ControlEvent : unsigned {
    controlTouchDown = 1u << 0,
    controlTouchDownRepeat = 1u << 1,
    controlTouchDragInside = 1u << 2,
    controlTouchDragOutside = 1u << 3,
    controlTouchDragEnter = 1u << 4,
    controlTouchDragExit = 1u << 5,
    controlTouchUpInside = 1u << 6,
    controlTouchUpOutside = 1u << 7,
    controlTouchCancel = 1u << 8,
    controlValueChanged = 1u << 12,
    controlAllTouchEvents = 0x0FFFu,
    controlAllEvents = 0xFFFFFFFFu,
};
using ControlEvents = unsigned;

// States of a control; a state with several flags (selected and highlighted) looks up its own
// values first, then the selected ones, then the normal ones.
enum ControlState : unsigned {
    controlStateNormal = 0,
    controlStateHighlighted = 1u << 0,
    controlStateDisabled = 1u << 1,
    controlStateSelected = 1u << 2,
};

// A view that follows one touch from down to up and sends events to its targets: touch down,
// drags in and out, touch up inside or outside its bounds, cancel. Highlighted while the touch is
// inside.
class Control : public View {
public:
    // The sender, and the touch event for events a touch caused (none when sent in code).
    using Action = std::function<void(Control& sender, const TouchEvent* event)>;

    explicit Control(core::Rect2D frame = {});

    void addTarget(const void* target, ControlEvents events, Action action);
    // A null target removes every action for the events.
    void removeTarget(const void* target, ControlEvents events = controlAllEvents);
    void sendActions(ControlEvents events, const TouchEvent* event = nullptr);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    ControlState state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Tracking hooks for subclasses; returning false from begin or continue stops tracking.
    virtual bool beginTracking(const Touch& touch, const TouchEvent* event) { return true; }
    virtual bool continueTracking(const Touch& touch, const TouchEvent* event) { return true; }
    virtual void endTracking(const Touch* touch, const TouchEvent* event) {}
    virtual void cancelTracking(const TouchEvent* event) {}

    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
    void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;
    // An enabled control keeps single taps of its ancestors' recognisers from taking its touches.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

protected:
    virtual void stateDidChange() {}

private:
    struct Target {
        const void* target;
        ControlEvents events;
        Action action;
    };
    std::vector<Target> targets_;
    std::shared_ptr<Touch> touch_;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
    bool tracking_ = false, touchInside_ = false;
};

}  // namespace pellix::ui
