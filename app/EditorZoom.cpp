/*
 * The editing screen's side of an animated picture transition: it supplies the frame, view and
 * image to animate, and hides the canvas's content while the picture moves. Each before call needs
 * its matching after call, or that content stays hidden.
 */
#include "app/MakeupEditingViewController.hpp"

namespace pellix {

namespace editor_zoom {
constexpr double topBarFadeSeconds = 0.2;
}  // namespace editor_zoom

TransitioningProperty MakeupEditingViewController::getToTransitionView() {
    TransitioningProperty end;
    // Without a canvas the caller gets a default-constructed property.
    if (!canvasView) return end;
    end.rectFrame = canvasView->displayedImageFrame();
    end.viewToReplicate = canvasView->subViewsContainerView;
    end.imgToTransition = canvasView->compareImageRef;
    return end;
}

TransitioningProperty MakeupEditingViewController::getFromTransitionView() { return getToTransitionView(); }

// While the picture moves, the canvas's own copy is hidden and the top bar waits to fade in.
void MakeupEditingViewController::actionBeforeToTransition() {
    if (canvasView && canvasView->subViewsContainerView) canvasView->subViewsContainerView->setHidden(true);
    if (viewTopBarContainer) viewTopBarContainer->setAlpha(0);
}

void MakeupEditingViewController::actionAfterToTransition() {
    if (canvasView && canvasView->subViewsContainerView) canvasView->subViewsContainerView->setHidden(false);
    // The closure holds its own copy of the pointer, so the fade does not reach back through this
    // controller.
    if (const auto bar = viewTopBarContainer) ui::View::animate(editor_zoom::topBarFadeSeconds, [bar] { bar->setAlpha(1); });
}

// Unlike the other direction, this one leaves the top bar's alpha alone, so its after call has
// nothing to fade in.
void MakeupEditingViewController::actionBeforeFromTransition() {
    if (canvasView && canvasView->subViewsContainerView) canvasView->subViewsContainerView->setHidden(true);
}

void MakeupEditingViewController::actionAfterFromTransition() {
    if (canvasView && canvasView->subViewsContainerView) canvasView->subViewsContainerView->setHidden(false);
}

}  // namespace pellix
