/*
 * Builds and runs a zoomable painting canvas with a loupe. The first layout that has a picture and
 * a size creates the views and fits the picture; touches then go to the drawing surface, which
 * calls back through the delegate methods to place, fill and hide the loupe. Zooming recentres the
 * content and, once it ends, resizes the brush. The last touch location is the state shared
 * between touch handling and loupe placement.
 */
#include "face/EraseCanvasView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix {
namespace {
// Pinching in stops at this many times the fit scale.
constexpr double largestZoomOverFit = 6;
constexpr double magnifierMoveSeconds = 0.3;
}  // namespace

void EraseCanvasView::layoutSubviews() {
    // Layout can run many times, but the views are built once, so a later pass does not replace
    // the surface being painted on.
    if (!isInitialized) isInitialized = setupViews();
}

bool EraseCanvasView::setupViews() {
    if (!image || image->size().isEmpty() || bounds().isEmpty()) return false;
    const core::Size2D size = image->size();
    canvasView = std::make_shared<ui::View>(core::Rect2D{{0, 0}, size});

    drawingView = std::make_shared<MaskEditingMetalView>(canvasView->bounds());
    // self() relies on shared_from_this, so the canvas must already be owned by a shared_ptr when
    // it is laid out.
    drawingView->customDelegate = self();
    drawingView->image = image;
    drawingView->maskImage1 = maskImage1;
    drawingView->maskImage2 = maskImage2;
    drawingView->setDrawingMode(MaskDrawer::OperationType::draw);
    drawingView->setBackgroundColor(ui::Color::clear());
    canvasView->addSubview(drawingView);

    previewView = std::make_shared<ui::ImageView>(canvasView->bounds(), previewImage);
    previewView->setHidden(true);
    previewView->setUserInteractionEnabled(false);
    canvasView->addSubview(previewView);

    // A drag never scrolls: one finger paints, a pinch zooms and moves.
    scrollView = std::make_shared<ui::ScrollView>(bounds());
    scrollView->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    scrollView->panGestureRecognizer()->setEnabled(false);
    scrollView->bouncesZoom = false;
    scrollView->setClipsToBounds(false);
    scrollView->setDelegate(self());
    addSubview(scrollView);
    scrollView->addSubview(canvasView);

    // The canvas owns the scroll view that the recognisers are added to, so a strong pointer in
    // their handler would keep the canvas alive in a cycle.
    const std::weak_ptr<EraseCanvasView> weak = self();
    const auto forward = [weak](ui::GestureRecognizer& recognizer) {
        if (auto canvas = weak.lock()) canvas->handleTouchWithGesture(recognizer);
    };
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->minimumNumberOfTouches = 1;
    pan->maximumNumberOfTouches = 1;
    pan->addTarget(this, forward);
    scrollView->addGestureRecognizer(pan);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, forward);
    scrollView->addGestureRecognizer(tap);

    // Above the scroll view, so the loupe does not zoom.
    magnifyingView = std::make_shared<MagnifyingView>(topMagnifierFrame);
    magnifyingView->setBackgroundColor(ui::Color::clear());
    magnifyingView->setHidden(true);
    magnifyingView->setUserInteractionEnabled(false);
    addSubview(magnifyingView);

    // The order matters: centring uses the canvas frame that the zoom has changed, and the brush
    // sizes are divided by the zoom scale just set.
    zoomToFit();
    centerContent();
    updateBrushSizes(static_cast<float>(scrollView->zoomScale()));
    return true;
}

double EraseCanvasView::fitScale() const {
    const core::Size2D picture = image->size(), shown = scrollView->bounds().size;
    // The smaller ratio wins so that both sides fit: a 1000 × 2000 picture in a 400 × 600 view
    // gives 0.3, not 0.4.
    return std::min(shown.height / picture.height, shown.width / picture.width);
}

void EraseCanvasView::zoomToFit() {
    const double fit = fitScale();
    // The limits go in before the scale, so the fit scale is set against the new range. With a fit
    // of 0.4 and the default factor the smallest zoom is 0.2.
    scrollView->setMinimumZoomScale(fit / minZoomScaleFactor);
    scrollView->setMaximumZoomScale(maxZoomScaleFactor);
    scrollView->setZoomScale(fit);
}

void EraseCanvasView::centerContent() {
    scrollView->setContentInset(scrollView->insetsCentering(canvasView->frame().size));
}

void EraseCanvasView::updateBrushSizes(float zoomScale) {
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    // Without a surface there is nothing to size, and the picture may not be there yet.
    if (!drawingView || !(zoomScale > 0) || !std::isfinite(zoomScale)) return;
    const core::Size2D size = image->size();
    const float longer = static_cast<float>(std::max(size.width, size.height));
    // What the sizes are on screen at the fit scale, in the surface's points at this zoom.
    const float u = static_cast<float>(fitScale()) * 0.5f / zoomScale;
    drawingView->offsetDistanceInPixel =
        u * (offsetMinDistance + normalizedOffsetDistance * (offsetMaxDistance - offsetMinDistance)) * longer;
    drawingView->brushSizeInPixel = u * (brushMinScale + normalizedBrushSize * (brushMaxScale - brushMinScale)) * longer;
    drawingView->offsetSizeInPixel = u * 0.05f * longer;
    drawingView->brushBorderSizeInPixel = u * 0.003f * longer;
    drawingView->updateCircleViews();
}

void EraseCanvasView::setNormalizedBrushSize(float value) {
    // clamp would let NaN through and it would then spread into every size computed from the
    // slider.
    if (std::isnan(value)) return;
    normalizedBrushSize = std::clamp(value, 0.0f, 1.0f);
    // Before the views exist the value is only stored; setupViews applies it.
    if (scrollView) updateBrushSizes(static_cast<float>(scrollView->zoomScale()));
}

void EraseCanvasView::setNormalizedOffsetDistance(float value) {
    if (std::isnan(value)) return;
    normalizedOffsetDistance = std::clamp(value, 0.0f, 1.0f);
    if (scrollView) updateBrushSizes(static_cast<float>(scrollView->zoomScale()));
}

void EraseCanvasView::handleTouchWithGesture(ui::GestureRecognizer& recognizer) {
    if (drawingView) drawingView->handlePan(recognizer);
    // The loupe's placement, run inside the surface's handling above, sees the previous event's place.
    const core::Point2D location = recognizer.locationIn(this);
    // A location that is not finite is dropped, so the loupe tests go on using the last good one.
    if (std::isfinite(location.x) && std::isfinite(location.y)) currentTouchLocation = location;
}

void EraseCanvasView::scrollViewDidZoom(ui::ScrollView& scroll) {
    centerContent();
    const double fit = fitScale();
    // This limit follows the picture's fit, while maxZoomScaleFactor is absolute: a fit of 0.4
    // stops at 2.4 even though the scroll view would allow 20.
    if (scroll.zoomScale() / fit > largestZoomOverFit) scroll.setZoomScale(fit * largestZoomOverFit);
}

void EraseCanvasView::scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) {
    // The circles are hidden during the pinch because their sizes are only recomputed when it
    // ends.
    if (drawingView) drawingView->setCircleViewsAlpha(0);
}

void EraseCanvasView::scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double scale) {
    updateBrushSizes(static_cast<float>(scale));
    if (drawingView) drawingView->setCircleViewsAlpha(0.5f);
}

core::Rect2D EraseCanvasView::mirroredMagnifierFrame() const {
    const core::Rect2D home = topMagnifierFrame;
    // Keeps the same margin on the other side: in a view 400 wide, home x = 10 and width 108 give
    // 400 - 10 - 108 = 282.
    return {{bounds().width() - home.minX() - home.width(), home.minY()}, home.size};
}

void EraseCanvasView::strokeDidBegin() {
    if (!magnifyingView) return;
    // Each stroke starts with the loupe at home unless the touch lies there, which undoes a move
    // made during the stroke before.
    magnifyingView->setFrame(topMagnifierFrame.contains(currentTouchLocation) ? mirroredMagnifierFrame()
                                                                               : topMagnifierFrame);
}

void EraseCanvasView::strokeDidMove() {
    if (!magnifyingView || !magnifyingView->frame().contains(currentTouchLocation)) return;
    // The loupe's own middle tells which corner it is in, so it jumps to the opposite one whenever
    // the touch runs under it.
    const bool onTheLeft = magnifyingView->frame().midX() < bounds().width() * 0.5;
    const core::Rect2D other = onTheLeft ? mirroredMagnifierFrame() : topMagnifierFrame;
    ui::View::animate(magnifierMoveSeconds, [&] { magnifyingView->setFrame(other); });
}

void EraseCanvasView::updateMagnifier(const gpu::TexturePtr& texture, core::Point2D point, float widthOffset,
                                      float heightOffset) {
    if (!magnifyingView) return;
    // Only this call shows the loupe, so it stays hidden until there is a texture to render;
    // strokeDidEnd hides it again.
    magnifyingView->setHidden(false);
    magnifyingView->drawingView->render(texture, point.x, point.y, widthOffset, heightOffset,
                                        drawingView ? drawingView->brushSizeInPixel.value_or(0) : 0);
}

void EraseCanvasView::strokeDidEnd() {
    if (magnifyingView) magnifyingView->setHidden(true);
}

}  // namespace pellix
