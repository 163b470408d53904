/*
 * Hosts one picture in a zooming scroll view and keeps it fitted and centred. A new picture
 * replaces the zooming view with one of its own size; the zoom limits are then computed from the
 * scroll view's bounds, and last the insets from the zooming view's frame. A layout pass repeats
 * these last two steps, while the zoom callbacks repeat only the centring. `targetImage` drives
 * the limits, so it is set before they are computed. `awakeFromNib` has to run before the other
 * methods, which use the scroll view it creates without a check.
 */
#include "canvas/CanvasContainerView.hpp"

#include <cmath>
#include <cxxabi.h>

#include "foundation/ImageHelpers.hpp"
#include "canvas/CanvasNotifications.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectManager.hpp"
#include "services/AdvertiseIDs.hpp"
#include "services/EventTracker.hpp"

namespace pellix {
namespace {

const ui::Color kBackdrop{0xDA / 255.0, 0xDA / 255.0, 0xDA / 255.0, 1};
constexpr const char* kStandInPhoto = "acneface.jpg";

// The class of a view as a console line names it.
std::string describe(const ui::View& view) {
    int status = 0;
    // The demangled name is a malloc buffer owned by the caller, so it is freed once the text is
    // copied; on failure the raw type name is used.
    char* name = abi::__cxa_demangle(typeid(view).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(view).name();
    std::free(name);
    // Keeps what follows the last `::`, so `pellix::CanvasContainerView` becomes
    // `CanvasContainerView`.
    if (const auto colons = text.rfind("::"); colons != std::string::npos) text = text.substr(colons + 2);
    return text;
}

}  // namespace

std::shared_ptr<CanvasContainerView> CanvasContainerView::loadFromNib(core::Rect2D frame) {
    auto container = std::make_shared<CanvasContainerView>(frame);
    // Cannot move into the constructor: it calls `shared_from_this`, which needs a `shared_ptr`
    // that already owns the object.
    container->awakeFromNib();
    return container;
}

CanvasContainerView::CanvasContainerView(core::Rect2D frame) : ui::View(frame) {}

// Uses the stored name because the dynamic type is already CanvasContainerView here, even for an
// object made as a derived class.
CanvasContainerView::~CanvasContainerView() { core::log("dealloc " + className_); }

img::ImagePtr CanvasContainerView::startingPicture() {
    if (const auto project = ProjectManager::shared().activeProject()) {
        if (const auto makeup = std::dynamic_pointer_cast<MakeupProject>(project))
            if (auto edited = makeup->editedImage()) return edited;
        if (auto original = project->originalImage()) return original;
    }
    return zvr_imageWithName(kStandInPhoto);
}

void CanvasContainerView::awakeFromNib() {
    ui::View::awakeFromNib();
    targetImage = startingPicture();
    scrollView = std::make_shared<TouchControllableScrollView>();
    scrollView->setBackgroundColor(ui::Color{0, 0, 1, 1});
    scrollView->showsVerticalScrollIndicator = false;
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->setDelegate(std::static_pointer_cast<CanvasContainerView>(shared_from_this()));
    setBounces(true);
    addSubview(scrollView);
    subViewsContainerView = std::make_shared<ui::View>();
    imageView = std::make_shared<ui::ImageView>();
    const auto project = ProjectManager::shared().activeProject();
    // Virtual, so the override of a derived class already runs here, during creation.
    setEditingImage(targetImage, project ? project->originalImage() : nullptr, true);
    layer().contentsScale = ui::Screen::main().scale();
}

void CanvasContainerView::didAddSubview(ui::View& subview) { core::log("subview added " + describe(subview)); }

// ---- Switches ----

void CanvasContainerView::setPanEnabled(bool enabled) { scrollView->panGestureRecognizer()->setEnabled(enabled); }

void CanvasContainerView::setShouldControlTouch(bool control) { scrollView->shouldControlTouch = control; }

void CanvasContainerView::setBounces(bool bounces) {
    scrollView->alwaysBounceVertical = bounces;
    scrollView->alwaysBounceHorizontal = bounces;
    scrollView->bouncesZoom = bounces;
    scrollView->bounces = bounces;
}

void CanvasContainerView::setScrollInteractionEnabled(bool enabled) { scrollView->setUserInteractionEnabled(enabled); }

void CanvasContainerView::setScrollViewFrame(core::Rect2D frame) {
    scrollView->setFrame(frame);
    centerContent();
}

void CanvasContainerView::setCanvasHidden(bool hidden) { subViewsContainerView->setHidden(hidden); }

// ---- The picture and its zoom ----

void CanvasContainerView::setEditingImage(const img::ImagePtr& image, const img::ImagePtr&, bool shouldUpdateColor) {
    replaceZoomingContent(image);
    subViewsContainerView->addSubview(imageView);
    fitNewPicture(shouldUpdateColor);
}

void CanvasContainerView::replaceZoomingContent(const img::ImagePtr& image) {
    // The picture is dereferenced below, so a null one is reported before anything is changed.
    if (!image) core::fatal(kMissingEditingImageMessage);
    targetImage = image;
    scrollView->setBackgroundColor(ui::Color::clear());
    // Removed while the members still point to the old views; after the assignments below they
    // could not be reached this way.
    subViewsContainerView->removeFromSuperview();
    imageView->removeFromSuperview();
    const core::Rect2D frame{{0, 0}, image->size()};
    subViewsContainerView = std::make_shared<ui::View>(frame);
    scrollView->addSubview(subViewsContainerView);
    imageView = std::make_shared<ui::ImageView>(frame, image);
}

void CanvasContainerView::fitNewPicture(bool shouldUpdateColor) {
    if (shouldUpdateColor) setBackgroundColor(kBackdrop);
    updateZoomScales(scrollView->bounds().size);
    centerContent();
}

std::optional<double> CanvasContainerView::fittedScale(core::Size2D viewport, const img::ImagePtr& image) {
    if (!image) return std::nullopt;
    const core::Size2D picture = image->size();
    // The tighter direction wins. With a banner height of 50, a 400 by 800 viewport and a 1000 by
    // 1400 picture give min(700 / 1400, 400 / 1000) = 0.4.
    const double fit = std::min((viewport.height - 2 * AdvertiseIDs::bannerHeight) / picture.height,
                                viewport.width / picture.width);
    // Written as `!(fit > 0)` so that NaN is refused too. A viewport no taller than two banners
    // gives zero or less, and a picture of zero size gives infinity.
    if (!(fit > 0) || !std::isfinite(fit)) return std::nullopt;
    return fit;
}

void CanvasContainerView::updateZoomScales(core::Size2D viewport) {
    const auto fit = fittedScale(viewport);
    if (!fit) return;
    minimumScaleBanner = *fit;
    // The limits go in before the zoom that belongs to them. Setting the zoom to the fit also
    // drops any zoom the user had made.
    scrollView->setMinimumZoomScale(*fit);
    scrollView->setMaximumZoomScale(maximumZoomScale);
    scrollView->setZoomScale(*fit);
}

void CanvasContainerView::centerContent() {
    // The image view made in `awakeFromNib` has no picture yet, so a callback that comes before
    // the first one leaves the insets alone.
    if (!imageView || !imageView->image()) return;
    scrollView->setContentInset(scrollView->insetsCentering(subViewsContainerView->frame().size));
}

void CanvasContainerView::showCompareImage() {
    imageView->setHidden(false);
    core::NotificationCenter::defaultCenter().post(kShowPreviewNotification, nullptr, {{kPreviewShouldHideKey, false}});
}

void CanvasContainerView::hideCompareImage() {
    imageView->setHidden(true);
    core::NotificationCenter::defaultCenter().post(kHidePreviewNotification, nullptr, {{kPreviewShouldHideKey, true}});
}

core::Rect2D CanvasContainerView::displayedImageFrame() const {
    const core::Size2D viewport = scrollView->bounds().size;
    const core::Size2D picture = targetImage ? targetImage->size() : core::Size2D{};
    // At the fitted zoom, which leaves the banner its room: where the canvas shows the picture.
    const double s = fittedScale(viewport).value_or(0);
    const double width = picture.width * s, height = picture.height * s;
    const auto windows = ui::Application::shared().windows();
    const double top = windows.empty() ? 0 : windows.front()->safeAreaInsets().top;
    // With a 400 by 800 viewport and a picture fitted to 400 by 560, x is 0 and y is 400 − 280 +
    // 44 = 164 plus the window's top inset. Without a fit the size is zero.
    return {{width < viewport.width ? (viewport.width - width) / 2 : 0, viewport.height / 2 - height / 2 + top + topBarHeight},
            {width, height}};
}

void CanvasContainerView::fitToScreen(bool animated, std::function<void()> completion) {
    const double minimum = scrollView->minimumZoomScale();
    if (scrollView->zoomScale() == minimum) {
        if (completion) completion();
        return;
    }
    // Held weakly so that a waiting animation does not keep the scroll view alive; if it is gone,
    // only the delegate call is skipped.
    std::weak_ptr<TouchControllableScrollView> weak = scrollView;
    const auto ended = [weak, minimum] {
        const auto scroll = weak.lock();
        if (!scroll) return;
        // Calls the delegate directly so that its work at the end of a zoom, here the centring, is
        // done for this zoom too.
        if (auto d = scroll->delegate()) d->scrollViewDidEndZooming(*scroll, nullptr, minimum);
    };
    if (completion && animated) {
        ui::View::animate(fitAnimationDuration, [&] { scrollView->setZoomScale(minimum); },
                          [ended, completion = std::move(completion)](bool) {
                              ended();
                              completion();
                          });
        return;
    }
    // Reached when no animation is asked for or no completion waits for its end.
    scrollView->setZoomScale(minimum, animated);
    ended();
    if (completion) completion();
}

// ---- Layout and the scroll view's zoom ----

void CanvasContainerView::layoutSubviews() {
    ui::View::layoutSubviews();
    setBackgroundColor(kBackdrop);
    updateZoomScales(scrollView->bounds().size);
    centerContent();
    // Set after the zoom above, so that a zoom callback caused by it does not use up the flag this
    // pass sets.
    layoutSubviewingDidEnd = true;
}

void CanvasContainerView::scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) { centerContent(); }

void CanvasContainerView::scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double) { centerContent(); }

void CanvasContainerView::scrollViewDidZoom(ui::ScrollView&) {
    centerContent();
    if (!layoutSubviewingDidEnd) return;
    // One pinch can call this many times; with the flag cleared, later calls return above until
    // the next layout pass.
    layoutSubviewingDidEnd = false;
    EventTracker::tagEvent("Feature used", {{"screen name", "edit"}, {"feature name", "edit-zoom"}});
}

}  // namespace pellix
