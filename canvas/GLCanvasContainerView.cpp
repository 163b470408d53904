// The canvas host as a whole: its layers, the canvas's delegate, the canvas's notifications, the
// scroll view's zoom and drags, the progress bursts and the lens blur's host.
#include "canvas/GLCanvasContainerView.hpp"

#include <algorithm>

#include "canvas/CanvasNotifications.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectManager.hpp"

namespace pellix {
namespace {

// The scroll view's zooming gestures, switched together.
void enableZooming(ui::ScrollView& scroll, bool enabled) {
    // Each recognizer is tested for null separately, so a scroll view that has only one of the two
    // still gets that one switched.
    if (const auto& pinch = scroll.pinchGestureRecognizer()) pinch->setEnabled(enabled);
    if (const auto& doubleTap = scroll.doubleTapGestureRecognizer()) doubleTap->setEnabled(enabled);
}

}  // namespace

core::Size2D CanvasFxlaneView::viewSizeInPixels() const {
    // Converting to no particular view carries the bounds through the scroll view's zoom, which
    // bounds() alone would leave out. A view 300 points wide shown at zoom 2 on a screen of scale
    // 3 gives 300 * 2 * 3 = 1800 pixels.
    const core::Size2D shown = convertRectTo(bounds(), nullptr).size;
    const double scale = ui::Screen::main().scale();
    return {shown.width * scale, shown.height * scale};
}

std::shared_ptr<GLCanvasContainerView> GLCanvasContainerView::loadFromNib(core::Rect2D frame) {
    auto host = std::make_shared<GLCanvasContainerView>(frame);
    // This has to follow make_shared: awakeFromNib calls self(), and shared_from_this() works only
    // once a shared_ptr owns the object. A host built through the constructor alone observes no
    // notifications.
    host->awakeFromNib();
    return host;
}

GLCanvasContainerView::GLCanvasContainerView(core::Rect2D frame) : CanvasContainerView(frame) {
    className_ = "GLCanvasContainerView";
}

GLCanvasContainerView::~GLCanvasContainerView() {
    observers_.clear();
    // The controllers' views go with the host rather than linger in its tree.
    if (lightFxController) lightFxController->removeLightFXView();
}

void GLCanvasContainerView::awakeFromNib() {
    CanvasContainerView::awakeFromNib();
    scrollView->setZoomsOnDoubleTap(true);
    std::weak_ptr<GLCanvasContainerView> weak = self();
    auto& center = core::NotificationCenter::defaultCenter();
    // Registers a member function as the handler of a notification and keeps the token in
    // observers_. The callback holds the host weakly, since a strong pointer kept by the
    // notification center would stop the host from ever being destroyed. No sender is checked
    // here, so the handlers themselves test the state of metalView.
    const auto observe = [&](const char* name, void (GLCanvasContainerView::*handler)()) {
        observers_.push_back(center.addObserver(name, [weak, handler](const core::Notification&) {
            if (auto host = weak.lock()) ((*host).*handler)();
        }));
    };
    observe(MetalCanvasView::MetalCanvasViewTouchStarted, &GLCanvasContainerView::canvasTouchStarted);
    observe(MetalCanvasView::MetalCanvasViewTouchEnded, &GLCanvasContainerView::canvasTouchEnded);
    observe(MetalCanvasView::MetalCanvasViewImageRendered, &GLCanvasContainerView::canvasImageRendered);
}

const std::shared_ptr<AccessoriesContainerView>& GLCanvasContainerView::accessoriesContainerView() {
    // Before there is a canvas the layer starts with an empty rectangle; setEditingImage gives it
    // the canvas's frame later.
    if (!accessoriesContainerView_)
        accessoriesContainerView_ = AccessoriesContainerView::make(metalView ? metalView->bounds() : core::Rect2D{});
    return accessoriesContainerView_;
}

// Every picture gets a new canvas, while the accessories layer is kept and moved over to it. The
// order of the addSubview calls sets the stacking: canvas, comparison view, then accessories,
// which detachAccessories afterwards puts behind the canvas.
void GLCanvasContainerView::setEditingImage(const img::ImagePtr& image, const img::ImagePtr&, bool shouldUpdateColor) {
    if (metalView) metalView->removeFromSuperview();
    replaceZoomingContent(image);
    // The comparison view is stacked above the canvas, so it would cover the canvas if it were
    // left visible.
    imageView->setHidden(true);
    const core::Rect2D frame = subViewsContainerView->bounds();
    metalView = MetalCanvasView::make(frame);
    metalView->canvasViewDelegate = self();
    metalView->image = image;  // loaded at the canvas's first layout
    // This must be set again for each picture, or the scroll view would go on referring to the
    // canvas just removed.
    scrollView->viewToReceiveTouch = metalView;
    const auto& accessories = accessoriesContainerView();
    accessories->setScrollViewRef(scrollView);
    subViewsContainerView->addSubview(metalView);
    subViewsContainerView->addSubview(imageView);
    // The layer may still have the size of an earlier canvas, as it is made only once.
    accessories->setFrame(metalView->frame());
    subViewsContainerView->addSubview(accessories);
    detachAccessories();
    fitNewPicture(shouldUpdateColor);
}

void GLCanvasContainerView::updateZoomScales(core::Size2D viewport) {
    // The base goes first so that the minimum read below is the one it leaves on the scroll view.
    // The canvas must already exist when this is called.
    CanvasContainerView::updateZoomScales(viewport);
    const double minimum = scrollView->minimumZoomScale();
    metalView->setZoomScale(minimum);
    accessoriesContainerView()->setZoomScale(minimum);
}

// This asks the canvas for its picture as it is now, whereas appliedImage returns the one stored
// in compareImageRef.
img::ImagePtr GLCanvasContainerView::resultImage() { return metalView->modifiedImage(); }

// ---- The scroll view ----

void GLCanvasContainerView::accessoriesGestureBegan() {
    if (!isAccessoriesLayerEnabled()) return;
    core::NotificationCenter::defaultCenter().post(kSliderHideNotification, nullptr, {{kAccessoriesIsSelectedKey, false}});
    accessoriesContainerView()->shouldDrawAccessoriesControl(false);
}

void GLCanvasContainerView::accessoriesGestureEnded() {
    if (!isAccessoriesLayerEnabled()) return;
    // The end of a gesture reports whether there is an accessory, while its beginning always
    // reports false. With one placed, a drag posts false and then true; with none, it posts false
    // both times.
    const bool selected = accessoriesContainerView()->hasAccessoriesView();
    core::NotificationCenter::defaultCenter().post(kSliderHideNotification, nullptr, {{kAccessoriesIsSelectedKey, selected}});
    accessoriesContainerView()->shouldDrawAccessoriesControl(true);
}

void GLCanvasContainerView::scrollViewWillBeginZooming(ui::ScrollView& scroll, ui::View* view) {
    accessoriesGestureBegan();
    CanvasContainerView::scrollViewWillBeginZooming(scroll, view);
}

void GLCanvasContainerView::scrollViewDidEndZooming(ui::ScrollView& scroll, ui::View* view, double scale) {
    accessoriesGestureEnded();
    // The canvas, the accessories and the waiting bursts learn the new scale only when the zoom
    // ends; the eyelash handles alone are updated at each step, in scrollViewDidZoom.
    metalView->setZoomScale(scale);
    accessoriesContainerView()->setZoomScale(scale);
    for (const auto& burst : animateViewList) burst->updateScaleFactorWithZoomScale(scale);
    CanvasContainerView::scrollViewDidEndZooming(scroll, view, scale);
}

void GLCanvasContainerView::scrollViewDidZoom(ui::ScrollView& scroll) {
    CanvasContainerView::scrollViewDidZoom(scroll);
    metalView->updateEyelashHandles(scroll.zoomScale());
}

void GLCanvasContainerView::scrollViewWillBeginDragging(ui::ScrollView&) { accessoriesGestureBegan(); }

void GLCanvasContainerView::scrollViewDidEndDragging(ui::ScrollView&) { accessoriesGestureEnded(); }

// ---- The canvas's notifications ----

void GLCanvasContainerView::canvasTouchStarted() {
    if (!metalView->hasActiveTool()) return;
    // A stroke cannot turn into a zoom.
    setUserInteractionEnabled(false);
    enableZooming(*scrollView, false);
}

void GLCanvasContainerView::canvasTouchEnded() {
    if (!metalView->hasActiveTool()) return;
    // Reverses both switches made in canvasTouchStarted, under the same condition, so touches
    // without an active tool leave them alone.
    setUserInteractionEnabled(true);
    enableZooming(*scrollView, true);
}

void GLCanvasContainerView::canvasImageRendered() {
    if (!metalView->hasPicture()) return;  // another canvas's picture
    const auto project = ProjectManager::shared().activeProject();
    // A makeup project that already has an edited picture keeps its stored original, which the
    // canvas's picture would otherwise overwrite. The cast gives null for no project or another
    // kind, and the code goes on.
    if (const auto makeup = std::dynamic_pointer_cast<MakeupProject>(project); makeup && makeup->editedImage()) return;
    // A fresh project: the stored original becomes exactly what the canvas loaded.
    compareImageRef = metalView->modifiedImage();
    imageView->setImage(compareImageRef);
    if (project) project->setOriginalImage(compareImageRef);
}

// ---- The canvas's delegate ----

bool GLCanvasContainerView::isAccessoriesLayerEnabled() {
    // Reads the field rather than calling accessoriesContainerView(), so that merely asking does
    // not create the layer.
    return accessoriesContainerView_ && accessoriesContainerView_->isAccessoriesViewEnabled();
}

// Returns true when the accessories layer has taken the touches and false when they are left to
// the canvas; the moved and ended handlers follow the same rule.
bool GLCanvasContainerView::handleTouchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    if (!isAccessoriesLayerEnabled()) return false;
    accessoriesContainerView_->touchesBegan(touches, event);
    return true;
}

bool GLCanvasContainerView::handleTouchesMoved(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    if (!isAccessoriesLayerEnabled()) return false;
    accessoriesContainerView_->touchesMoved(touches, event);
    return true;
}

bool GLCanvasContainerView::handleTouchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    if (!isAccessoriesLayerEnabled()) return false;
    accessoriesContainerView_->touchesEnded(touches, event);
    return true;
}

// ---- Progress bursts ----

void GLCanvasContainerView::removeProgressView(const AnimateView* view) {
    const auto found = std::find_if(animateViewList.begin(), animateViewList.end(),
                                    [view](const auto& burst) { return burst.get() == view; });
    // The burst may have left the list already, as showProgressViews empties it.
    if (found == animateViewList.end()) return;
    (*found)->removeFromSuperview();
    animateViewList.erase(found);
}

void GLCanvasContainerView::showProgressViews() {
    // Bursts still waiting for their play are replaced, not piled up.
    for (const auto& burst : animateViewList) burst->removeFromSuperview();
    animateViewList.clear();
    const int faces = metalView->faceCount();
    for (int face = 0; face < faces; ++face) {
        auto burst = AnimateView::make(metalView->faceRect(face));
        burst->setTransformWithZoomScale(faceBurstZoom);
        animateViewList.push_back(burst);
        subViewsContainerView->addSubview(burst);
    }
    if (faces > 0) return;
    const core::Point2D middle = imageView->center();
    // The box is centred on the comparison view: a middle of (500, 400) and a side of 200 put its
    // origin at (400, 300).
    auto burst = AnimateView::make({{middle.x - facelessBurstSide / 2, middle.y - facelessBurstSide / 2},
                                    {facelessBurstSide, facelessBurstSide}});
    // The same size on screen at any zoom.
    burst->setTransformWithZoomScale(scrollView->zoomScale());
    animateViewList.push_back(burst);
    subViewsContainerView->addSubview(burst);
}

void GLCanvasContainerView::animateProgressViews() {
    std::weak_ptr<GLCanvasContainerView> weak = self();
    for (const auto& burst : animateViewList) {
        std::weak_ptr<AnimateView> played = burst;
        burst->animate([weak, played] {
            const auto host = weak.lock();
            // The locked pointer keeps the burst alive while removeProgressView drops it from the
            // list and the view tree. If the burst or the host is already gone, there is nothing
            // to remove.
            const auto view = played.lock();
            if (host && view) host->removeProgressView(view.get());
        });
    }
}

// ---- The lens blur's host ----

std::shared_ptr<ui::View> GLCanvasContainerView::fxlaneView() {
    if (fxlaneView_) return fxlaneView_;
    return metalView;
}

core::Point2D GLCanvasContainerView::circleCenter() {
    const auto view = fxlaneView();
    const core::Rect2D b = view->bounds();
    // The middle is taken in the view's own coordinates and then converted to the host's, so the
    // current zoom and scroll position are included.
    return view->convertPointTo({b.midX(), b.midY()}, this);
}

// Turns a point of the host into fractions of the shown view. The point and the size are both in
// that view's coordinates, so the zoom cancels out: (150, 100) within a 300 by 400 view gives
// (0.5, 0.25). Points outside the view give values below 0 or above 1, and the view needs a size
// other than zero.
core::Point2D GLCanvasContainerView::convertCenterToGPUCoordinate(core::Point2D point) {
    const auto view = fxlaneView();
    const core::Point2D within = view->convertPointFrom(point, this);
    const core::Size2D size = view->bounds().size;
    return {within.x / size.width, within.y / size.height};
}

void GLCanvasContainerView::updateCanvasInDisplay() { metalView->renderCurrentBlend(); }

}  // namespace pellix
