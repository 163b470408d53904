#pragma once
#include <memory>

#include "platform/ui/View.hpp"

namespace pellix {

// Views that make room for the notch and the home indicator of notched phones; on other devices
// they leave everything as it is.

// Fits itself between a 44-point top area and a 34-point bottom area, both added to its superview.
class ZVRResizeParentView : public ui::View {
public:
    using ui::View::View;
    std::shared_ptr<ui::View> viewTopArea, viewBottomArea;
    void applyResizedSafeArea();
};

// Keeps itself to its superview's safe area, with a red area above it and a green one below.
class ZVRParentView : public ui::View {
public:
    using ui::View::View;
    std::shared_ptr<ui::View> viewTopArea, viewBottomArea;
    void awakeFromNib() override;
    void applyAutolayout();
};

// A bar as wide as its superview and 88 points high.
class ZVRTopBar : public ui::View {
public:
    using ui::View::View;
    void applyResizedSafeArea();
};

}  // namespace pellix
