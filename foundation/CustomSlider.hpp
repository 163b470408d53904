#pragma once
#include "platform/ui/Slider.hpp"

namespace pellix {

// A slider whose track is a 4-point bar centred vertically in its bounds.
class CustomSlider : public ui::Slider {
public:
    using ui::Slider::Slider;
    core::Rect2D trackRect(const core::Rect2D& bounds) const override;
};

}  // namespace pellix
