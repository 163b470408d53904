/*
 * Follows one touch from its start to its end or cancellation and turns it into events for the
 * registered targets. The touch handlers share the held touch and the tracking flags: touchesBegan
 * takes the touch, and the later handlers act only when their set holds that same one. Subclass
 * hooks may refuse or stop the tracking; after a stop the touch is still held, so that its end
 * clears the highlight without sending an event.
 */
#include "platform/ui/Control.hpp"

#include <algorithm>

#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix::ui {

Control::Control(core::Rect2D frame) : View(frame) {}

void Control::addTarget(const void* target, ControlEvents events, Action action) {
    if (action && events) targets_.push_back({target, events, std::move(action)});
}

// Bits are cleared first and emptied entries dropped after, so a target registered for down and
// cancel, then removed for cancel, still gets down.
void Control::removeTarget(const void* target, ControlEvents events) {
    for (auto& t : targets_)
        if (!target || t.target == target) t.events &= ~events;
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

void Control::sendActions(ControlEvents events, const TouchEvent* event) {
    // The lock keeps a shared control alive if an action drops its last owner. The loop runs over
    // a copy because actions may add or remove targets; one removed meanwhile still gets the event
    // being sent.
    const auto keep = weak_from_this().lock();
    const auto targets = targets_;
    for (const auto& t : targets)
        if (t.events & events) t.action(*this, event);
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

ControlState Control::state() const {
    unsigned s = controlStateNormal;
    if (highlighted_) s |= controlStateHighlighted;
    if (!enabled_) s |= controlStateDisabled;
    if (selected_) s |= controlStateSelected;
    return static_cast<ControlState>(s);
}

void Control::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
    if (!enabled_ || tracking_ || touches.empty()) return;
    touch_ = touches.front();
    tracking_ = beginTracking(*touch_, &event);
    if (!tracking_) {
        touch_.reset();
        return;
    }
    touchInside_ = true;
    setHighlighted(true);
    // Both bits go out in one call, so an action registered for both runs once.
    sendActions(touch_->tapCount() > 1 ? controlTouchDown | controlTouchDownRepeat : controlTouchDown, &event);
}

void Control::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
    if (!tracking_ || std::find(touches.begin(), touches.end(), touch_) == touches.end()) return;
    const bool wasInside = touchInside_;
    touchInside_ = pointInside(touch_->locationIn(this), &event);
    setHighlighted(touchInside_);
    if (!continueTracking(*touch_, &event)) {
        tracking_ = false;
        endTracking(touch_.get(), &event);
        return;
    }
    ControlEvents events = touchInside_ ? controlTouchDragInside : controlTouchDragOutside;
    // Crossing the edge adds enter or exit to the drag event of the same move.
    if (touchInside_ != wasInside) events |= touchInside_ ? controlTouchDragEnter : controlTouchDragExit;
    sendActions(events, &event);
}

void Control::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
    if (!touch_ || std::find(touches.begin(), touches.end(), touch_) == touches.end()) return;
    const bool wasTracking = tracking_;
    touchInside_ = pointInside(touch_->locationIn(this), &event);
    tracking_ = false;
    setHighlighted(false);
    // The touch moves to a local first, so the hook and the actions find the control already free
    // for the next touch.
    const auto touch = std::move(touch_);
    touch_.reset();
    if (!wasTracking) return;
    endTracking(touch.get(), &event);
    sendActions(touchInside_ ? controlTouchUpInside : controlTouchUpOutside, &event);
}

void Control::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
    if (!touch_ || std::find(touches.begin(), touches.end(), touch_) == touches.end()) return;
    const bool wasTracking = tracking_;
    tracking_ = false;
    touchInside_ = false;
    touch_.reset();
    setHighlighted(false);
    if (!wasTracking) return;
    cancelTracking(&event);
    sendActions(controlTouchCancel, &event);
}

// Refuses only a one-finger single tap on another view's recogniser; double taps and other
// gestures may still begin.
bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    if (!enabled_ || recognizer.view() == this) return true;
    auto* tap = dynamic_cast<TapGestureRecognizer*>(&recognizer);
    return !(tap && tap->numberOfTapsRequired == 1 && tap->numberOfTouchesRequired == 1);
}

}  // namespace pellix::ui
