#include "canvas/TouchControllableScrollView.hpp"

#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"

namespace pellix {
namespace {

void enableGestures(ui::ScrollView& scrollView, bool pan, bool pinch) {
    scrollView.panGestureRecognizer()->setEnabled(pan);
    if (const auto& recognizer = scrollView.pinchGestureRecognizer()) recognizer->setEnabled(pinch);
}

}  // namespace

ui::View* routeToAccessories(TouchControllableScrollView& scrollView, const ui::View& from, core::Point2D point) {
    const auto container = scrollView.accessoriesContainerView.lock();
    if (!container) return nullptr;
    // Held for the whole decision, so the accessory cannot go away between the questions.
    const auto accessory = scrollView.accessoriesView.lock();
    if (!accessory) {
        enableGestures(scrollView, true, true);
        return container.get();
    }
    const core::Point2D q = accessory->convertPointFrom(point, &from);
    accessory->setFirstTouch(q);
    const bool inside = accessory->isInsideControlPoint(q);
    const int corner = accessory->findClosestPoint(q);
    const bool erase = accessory->isEraseEnable();
    const bool restore = accessory->isRestoreEnable();
    if (inside || corner != -1)
        // The accessory takes the whole gesture.
        enableGestures(scrollView, false, false);
    else
        // Brushing the accessory with one finger while two fingers still zoom.
        enableGestures(scrollView, !erase && !restore, true);
    return accessory.get();
}

ui::View* TouchControllableScrollView::hitTest(core::Point2D point, const ui::TouchEvent* event) {
    if (ui::View* accessories = routeToAccessories(*this, *this, point)) return accessories;
    if (shouldControlTouch && viewToReceiveTouch) return viewToReceiveTouch.get();
    return ui::ScrollView::hitTest(point, event);
}

}  // namespace pellix
