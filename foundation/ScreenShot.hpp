#pragma once
#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// The shared view-to-picture renderer, with the launch screen's background picture and the
// projects grid's thumbnail rectangle.
class ScreenShot {
public:
    static ScreenShot& sharedInstance();

    // The view drawn from its top left into an opaque picture of the rectangle's size at the
    // screen's scale (the rectangle's origin is not used); null for a size without pixels.
    img::ImagePtr renderImageFromView(const ui::View& view, const core::Rect2D& rect) const;

    img::ImagePtr imgBackGround;
    core::Rect2D allProjectsThumbRect;

private:
    ScreenShot() = default;
};

}  // namespace pellix
