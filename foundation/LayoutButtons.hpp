#pragma once
#include "platform/ui/Button.hpp"

namespace pellix {

// A button with its title left of its picture, 5 points apart, the pair centred across it.
class TutorialButton : public ui::Button {
public:
    using ui::Button::Button;
    void awakeFromNib() override;
    void layoutSubviews() override;
};

// A button with its picture above its title, 10 points apart when there is a title, the pair
// centred down it; the title spans the button's width.
class ToolBarButton : public ui::Button {
public:
    using ui::Button::Button;
    void awakeFromNib() override;
    void layoutSubviews() override;
};

// A button that, on a phone, takes once the height 7/15 of its width about its centre.
class ZVRFeatureButton : public ui::Button {
public:
    using ui::Button::Button;
    bool boolViewAdjusted = false;
    void layoutSubviews() override;
    void adjustButtonRatio();
};

}  // namespace pellix
