/*
 * Builds a scroll view around a content view of fixed size and fits it to the viewport. The first
 * layout builds the views; each layout then sets the zoom before centring, because the insets come
 * from the content view's frame.
 */
#include "canvas/ZVRCanvasContainerView.hpp"

#include <cmath>

#include "foundation/ImageHelpers.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

void ZVRCanvasContainerView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (!canvasSize) core::fatal("ZVRCanvasContainerView: canvasSize must be set before the first layout");
    // The flag goes up before the call, so a layout entered again from setupUI would not start a
    // second build.
    if (!isUIInitialized) {
        isUIInitialized = true;
        setupUI();
    }
    updateZoomScales();
    centerContent();
}

void ZVRCanvasContainerView::setupUI() {
    while (!subviews().empty()) subviews().back()->removeFromSuperview();
    scrollView = std::make_shared<ui::ScrollView>(bounds());
    scrollView->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    scrollView->showsVerticalScrollIndicator = false;
    scrollView->showsHorizontalScrollIndicator = false;
    // shared_from_this needs a shared_ptr that already owns this container.
    scrollView->setDelegate(std::static_pointer_cast<ZVRCanvasContainerView>(shared_from_this()));
    addSubview(scrollView);
    containerView = std::make_shared<ui::View>(core::Rect2D{{0, 0}, *canvasSize});
    scrollView->addSubview(containerView);
}

img::ImagePtr ZVRCanvasContainerView::compareImage() { return zvr_imageWithName("AppIcon"); }

void ZVRCanvasContainerView::setCompareMode(bool on) {
    setUserInteractionEnabled(!on);
    auto compare = compareImageView.lock();
    // Before the first layout there is no containerView, so only the touch setting changes.
    if (!compare && containerView) {
        compare = std::make_shared<ui::ImageView>(containerView->bounds(), compareImage());
        containerView->addSubview(compare);
        compareImageView = compare;
    }
    if (compare) compare->setHidden(!on);
}

void ZVRCanvasContainerView::updateZoomScales() {
    const core::Size2D viewport = scrollView->bounds().size;
    // The tighter side wins: a 300 x 600 viewport over a 600 x 800 canvas gives min(0.5, 0.75) =
    // 0.5. An empty viewport gives 0 and leaves the scales as they were.
    const double fit = std::min(viewport.width / canvasSize->width, viewport.height / canvasSize->height);
    if (!(fit > 0) || !std::isfinite(fit)) return;
    scrollView->setMinimumZoomScale(fit);
    scrollView->setMaximumZoomScale(maximumZoomScale);
    scrollView->setZoomScale(fit);
}

void ZVRCanvasContainerView::centerContent() {
    scrollView->setContentInset(scrollView->insetsCentering(containerView->frame().size));
}

}  // namespace pellix
