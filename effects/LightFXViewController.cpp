/*
 * Stacks three views in one clipping container: the edited picture, the movable light above it and
 * the hidden unedited picture on top. addLightFXController comes first, since it creates the
 * container, has setupViews fill it, fits it over the displayed picture and subscribes to the
 * preview notifications. The gesture handlers then change the overlay's centre and transform,
 * setOpacity its alpha, and getEditedImage flattens the container. The views are held weakly here,
 * so once the view tree has released them the handlers do nothing and getEditedImage returns null.
 */
#include "effects/LightFXViewController.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/RotationGestureRecognizer.hpp"
#include "render/ViewRendering.hpp"
#include "services/EventTracker.hpp"

namespace pellix {
namespace {

// Ended and cancelled are left out, so the last call of a pinch or rotation adds nothing to the
// transform.
bool isRunning(ui::GestureState state) { return state == ui::GestureState::began || state == ui::GestureState::changed; }

std::shared_ptr<ui::ImageView> pictureView(const core::Rect2D& frame, const img::ImagePtr& image) {
    auto view = std::make_shared<ui::ImageView>(frame, image);
    view->setContentMode(ui::ContentMode::scaleAspectFit);
    return view;
}

// The overlay as its view shows it: filling the picture's bounds (aspect fill, centred), so that
// where it is first shown it lights every part of the picture. Its light is added to the picture
// (the overlays are light on black, black where there is none): the picture under it keeps all
// its detail, and where the overlay is moved away from, or is transparent, the picture shows as
// it is. Without a picture, an empty view of the bounds.
std::shared_ptr<ui::ImageView> lightView(const core::Rect2D& bounds, const img::ImagePtr& image) {
    std::shared_ptr<ui::ImageView> view = pictureView(bounds, image);
    const core::Size2D natural = image && image->pixels() ? image->size() : core::Size2D{};
    if (natural.width > 0 && natural.height > 0 && bounds.width() > 0 && bounds.height() > 0) {
        // The larger ratio makes both sides cover the bounds. Bounds of 300 by 400 and an overlay
        // of 200 by 200 give ratios 1.5 and 2, so the overlay becomes 400 by 400 and starts at x =
        // 150 - 200 = -50.
        const double s = std::max(bounds.width() / natural.width, bounds.height() / natural.height);
        const core::Size2D size{natural.width * s, natural.height * s};
        view->setFrame({{bounds.midX() - size.width / 2, bounds.midY() - size.height / 2}, size});
        // The frame already has the overlay's own proportions, so filling it distorts nothing.
        view->setContentMode(ui::ContentMode::scaleToFill);
    }
    view->layer().setCompositingFilter(ui::CompositingFilter::plusLighter);
    return view;
}

}  // namespace

void LightFXViewController::addLightFXController(const std::shared_ptr<LightFXHostProtocol>& newHost,
                                                 const img::ImagePtr& image) {
    host = newHost;
    if (!host) return;
    auto parent = host->parentView();
    parentContainerView = parent;
    const core::Rect2D bounds = host->imageViewBounds();
    auto container = std::make_shared<LightFXContainer>(bounds);
    container->setBackgroundColor(ui::Color::clear());
    container->setClipsToBounds(true);
    // The parent's hold on the container is what keeps it after this function returns, because the
    // members are weak.
    if (parent) parent->addSubview(container);
    containerView = container;
    setupViews(image);

    const core::Rect2D shown = host->displayedImageFrame();
    // The views are laid out at picture size and only the container is scaled: bounds 3000 wide
    // shown 300 wide give a factor of 0.1. The test avoids dividing by zero for an empty picture
    // view.
    if (bounds.width() > 0 && bounds.height() > 0)
        container->setTransform(core::Affine::scale(shown.width() / bounds.width(), shown.height() / bounds.height()));
    container->setCenter(host->circleCenter());

    // The callbacks hold the controller weakly, so the observers stored in it do not keep it
    // alive. This needs a controller owned by a shared_ptr, otherwise the lock fails and the
    // notifications do nothing.
    std::weak_ptr<LightFXViewController> self = weak_from_this();
    auto& centre = core::NotificationCenter::defaultCenter();
    observers_.push_back(centre.addObserver("ShowPreviewNotification", [self](const core::Notification& n) {
        if (auto controller = self.lock()) controller->showPreviewWithNotification(n);
    }));
    observers_.push_back(centre.addObserver("HidePreviewNotification", [self](const core::Notification& n) {
        if (auto controller = self.lock()) controller->hidePreviewWithNotification(n);
    }));
}

void LightFXViewController::setupViews(const img::ImagePtr& image) {
    auto container = containerView.lock();
    if (!container) return;
    const core::Rect2D frame = container->bounds();

    auto canvas = pictureView(frame, host ? host->editedImage() : nullptr);
    container->addSubview(canvas);
    dummyCanvasView = canvas;

    auto overlay = lightView(frame, image);
    overlay->setUserInteractionEnabled(true);
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->minimumNumberOfTouches = 1;
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>();
    auto rotation = std::make_shared<ui::RotationGestureRecognizer>();
    std::weak_ptr<LightFXViewController> self = weak_from_this();
    // Wraps a member handler so that a gesture arriving after the controller is gone is ignored.
    const auto action = [self](void (LightFXViewController::*handler)(ui::GestureRecognizer&)) {
        return [self, handler](ui::GestureRecognizer& g) {
            if (auto controller = self.lock()) ((*controller).*handler)(g);
        };
    };
    pan->addTarget(this, action(&LightFXViewController::panHandler));
    pinch->addTarget(this, action(&LightFXViewController::pinchHandler));
    rotation->addTarget(this, action(&LightFXViewController::rotationHandler));
    const std::shared_ptr<ui::GestureRecognizer> recognizers[] = {pan, pinch, rotation};
    for (const auto& recognizer : recognizers) {
        // As delegate the controller allows simultaneous recognition, which lets a pinch and a
        // rotation act on the overlay together.
        recognizer->delegate = self;
        overlay->addGestureRecognizer(recognizer);
    }
    container->addSubview(overlay);
    lightFXView = overlay;

    auto preview = pictureView(frame, host ? host->uneditedImage() : nullptr);
    preview->setHidden(true);
    container->addSubview(preview);
    previewCanvasView = preview;
}

void LightFXViewController::setPreviewHidden(const core::Notification& notification) {
    // Both notifications end up here, and the value decides, not the notification's name. A
    // missing value gives a null pointer and leaves the view as it is.
    const bool* hide = notification.value<bool>("shouldHide");
    if (!hide) return;
    if (auto preview = previewCanvasView.lock()) preview->setHidden(*hide);
}

void LightFXViewController::showPreviewWithNotification(const core::Notification& notification) {
    setPreviewHidden(notification);
}

void LightFXViewController::hidePreviewWithNotification(const core::Notification& notification) {
    setPreviewHidden(notification);
}

void LightFXViewController::removeLightFXView() {
    if (auto container = containerView.lock()) container->removeFromSuperview();
}

void LightFXViewController::panHandler(ui::GestureRecognizer& gesture) {
    auto view = lightFXView.lock();
    if (!view) return;
    // Measured in the container's own units, the same as the centre's. In a container shown at
    // 0.1, a finger moving 10 points on screen moves the overlay 100 units and so stays on it.
    const core::Point2D translation = static_cast<ui::PanGestureRecognizer&>(gesture).translationIn(view->superview());
    // The translation counts from the start of the gesture, so each call adds the whole of it to
    // this saved centre instead of to the current one. A cancelled pan returns here.
    if (gesture.state() == ui::GestureState::began) initialCenter = view->center();
    if (gesture.state() == ui::GestureState::cancelled) {
        view->setCenter(initialCenter);
        return;
    }
    view->setCenter({initialCenter.x + translation.x, initialCenter.y + translation.y});
    // Static, so the event is sent once per process, whichever controller sees the first pan.
    static std::atomic<bool> tagged{false};
    if (!tagged.exchange(true))
        EventTracker::tagEvent("Feature used", {{"screen name", "edit"}, {"feature name", "edit-light fx adjust"}});
}

void LightFXViewController::pinchHandler(ui::GestureRecognizer& gesture) {
    auto view = lightFXView.lock();
    if (!view || !isRunning(gesture.state())) return;
    auto& pinch = static_cast<ui::PinchGestureRecognizer&>(gesture);
    const double s = pinch.scale();
    view->setTransform(core::Affine::scale(s, s).concat(view->transform()));
    // Resetting to 1 makes the next call report only the new change: steps of 1.2 and 1.1 multiply
    // to 1.32. Without it the earlier steps would be applied again on each call.
    pinch.setScale(1);
}

void LightFXViewController::rotationHandler(ui::GestureRecognizer& gesture) {
    auto view = lightFXView.lock();
    if (!view || !isRunning(gesture.state())) return;
    auto& rotation = static_cast<ui::RotationGestureRecognizer&>(gesture);
    view->setTransform(core::Affine::rotation(rotation.rotation()).concat(view->transform()));
    // The same reset as for the pinch, but to 0, because turns add up where scales multiply.
    rotation.setRotation(0);
}

void LightFXViewController::setOpacity(float opacity) {
    // The clamp below would let NaN through, since its comparisons with NaN are false.
    if (std::isnan(opacity)) return;
    if (auto view = lightFXView.lock()) view->setAlpha(std::clamp(opacity, 0.0f, 1.0f));
}

img::ImagePtr LightFXViewController::getEditedImage() {
    auto container = containerView.lock();
    return container ? renderedImage(*container) : nullptr;
}

}  // namespace pellix
