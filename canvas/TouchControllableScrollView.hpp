#pragma once
#include <memory>

#include "canvas/AccessoriesView.hpp"
#include "platform/ui/ScrollView.hpp"

namespace pellix {

// The zoomable scroll view around the editing canvas. At touch-down it decides who takes the
// touch and switches its own pan and pinch so they do not steal it: while the accessories layer is
// active, the accessory being edited (or the layer when there is none); else, while a brush is
// active, the canvas, wherever the touch is; else the normal hit test.
class TouchControllableScrollView : public ui::ScrollView {
public:
    using ui::ScrollView::ScrollView;

    std::shared_ptr<ui::View> viewToReceiveTouch;
    bool shouldControlTouch = false;
    std::weak_ptr<AccessoriesView> accessoriesView;
    std::weak_ptr<AccessoriesContainerView> accessoriesContainerView;

    ui::View* hitTest(core::Point2D point, const ui::TouchEvent* event) override;
};

// While the scroll view's accessories layer is active: the view that takes a touch at `point` (in
// `from`'s coordinates), with the scroll view's pan and pinch set for it. None otherwise. Asked by
// every view over the canvas that passes touches on to the accessories.
ui::View* routeToAccessories(TouchControllableScrollView& scrollView, const ui::View& from, core::Point2D point);

}  // namespace pellix
