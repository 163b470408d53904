#include "editor/MenuBarSlider.hpp"

namespace pellix {

void MenuBarSlider::touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    const bool wasTracking = isTracking();
    CustomSlider::touchesBegan(touches, event);
    // After touch down, as the thumb is taken.
    if (!wasTracking && isTracking()) sendActions(ui::controlValueChanged, &event);
}

void MenuBarSlider::endTracking(const ui::Touch* touch, const ui::TouchEvent* event) {
    CustomSlider::endTracking(touch, event);
    // A drag ends with its value, before the touch-up events.
    if (isContinuous) sendActions(ui::controlValueChanged, event);
}

}  // namespace pellix
