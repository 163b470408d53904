#pragma once
#include "platform/ui/View.hpp"

namespace pellix {

// The clipping view that holds a light effect's views: touches on its empty parts go to the views
// below it.
class LightFXContainer : public ui::View {
public:
    using ui::View::View;
    ui::View* hitTest(core::Point2D point, const ui::TouchEvent* event) override;
};

}  // namespace pellix
