#include "editor/MenuTopBarView.hpp"

#include "platform/ui/Button.hpp"
#include "platform/ui/Slider.hpp"

namespace pellix {

ui::View* MenuTopBarView::hitTest(core::Point2D point, const ui::TouchEvent* event) {
    ui::View* hit = ui::View::hitTest(point, event);
    if (dynamic_cast<ui::Slider*>(hit) || dynamic_cast<ui::Button*>(hit)) return hit;
    // Until the editing screen hands over its scroll view the strip is a plain view.
    if (!scrollViewRef) return hit;
    if (ui::View* accessories = routeToAccessories(*scrollViewRef, *this, point)) return accessories;
    if ((!undoRedoButtonFrame || !undoRedoButtonFrame->contains(point)) && scrollViewRef->shouldControlTouch &&
        scrollViewRef->viewToReceiveTouch)
        return scrollViewRef->viewToReceiveTouch.get();
    return hit;
}

}  // namespace pellix
