#pragma once
#include "foundation/CustomSlider.hpp"

namespace pellix {

// The menu's tool slider. Besides every move, it also sends value changed when the finger takes
// the thumb and when it lifts, each with the touch event, so a target reads the start, the moves
// and the end of a drag from the touch's phase.
class MenuBarSlider : public CustomSlider {
public:
    using CustomSlider::CustomSlider;

    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void endTracking(const ui::Touch* touch, const ui::TouchEvent* event) override;
};

}  // namespace pellix
