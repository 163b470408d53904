#pragma once
#include <memory>
#include <vector>

#include "effects/LightFXContainer.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/ImageView.hpp"

namespace pellix {

// What the canvas container offers the light-effect overlay.
class LightFXHostProtocol {
public:
    virtual ~LightFXHostProtocol() = default;
    // Receives the clipping container.
    virtual std::shared_ptr<ui::View> parentView() = 0;
    // Where the picture is shown, in the parent view.
    virtual core::Rect2D displayedImageFrame() = 0;
    virtual img::ImagePtr editedImage() = 0;
    // What the compare control shows.
    virtual img::ImagePtr uneditedImage() = 0;
    // The bounds of the host's picture view: the picture's size.
    virtual core::Rect2D imageViewBounds() = 0;
    // The centre of the displayed picture in the parent view.
    virtual core::Point2D circleCenter() = 0;
};

// Lays a light effect's overlay picture over the edited picture for the user to move (one finger),
// scale (pinch) and turn (rotation), all at once, with the slider as its opacity; the overlay's
// light is added to the picture. The views sit in a clipping container of the picture's own size,
// scaled onto the displayed picture, so that what it shows flattens into a picture at the
// picture's resolution.
class LightFXViewController : public ui::GestureRecognizerDelegate,
                              public std::enable_shared_from_this<LightFXViewController> {
public:
    std::shared_ptr<LightFXHostProtocol> host;
    std::weak_ptr<ui::View> parentContainerView;
    std::weak_ptr<LightFXContainer> containerView;
    std::weak_ptr<ui::ImageView> dummyCanvasView;
    std::weak_ptr<ui::ImageView> lightFXView;
    std::weak_ptr<ui::ImageView> previewCanvasView;
    core::Point2D initialCenter;

    // Builds the overlay over the host's displayed picture.
    virtual void addLightFXController(const std::shared_ptr<LightFXHostProtocol>& host, const img::ImagePtr& image);
    // The edited picture, the overlay (with its gestures) and the hidden unedited picture.
    virtual void setupViews(const img::ImagePtr& image);
    // A Bool under "shouldHide" hides or shows the unedited picture; anything else does nothing.
    virtual void showPreviewWithNotification(const core::Notification& notification);
    virtual void hidePreviewWithNotification(const core::Notification& notification);
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override { return true; }
    virtual void removeLightFXView();
    virtual void rotationHandler(ui::GestureRecognizer& gesture);
    virtual void panHandler(ui::GestureRecognizer& gesture);
    virtual void pinchHandler(ui::GestureRecognizer& gesture);
    // The overlay's alpha (kept within 0 … 1; a value that is not a number changes nothing).
    virtual void setOpacity(float opacity);
    // What the container shows, at its bounds size in points, scale 1.
    virtual img::ImagePtr getEditedImage();

private:
    void setPreviewHidden(const core::Notification& notification);
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;
};

}  // namespace pellix
