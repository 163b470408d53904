// The editor's requests to the canvas host: forwards to the canvas and the accessories layer, and
// the lens-blur, adjust and light-effect tools with their controllers and filter view.
#include <cmath>

#include "canvas/GLCanvasContainerView.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix {

// What the light-effect controller asks of the host, answered for as long as the host lives (the
// controller holds its host strongly; the host holds the controller).
class GLCanvasContainerView::LightFXHost : public LightFXHostProtocol {
public:
    explicit LightFXHost(std::weak_ptr<GLCanvasContainerView> host) : host_(std::move(host)) {}
    std::shared_ptr<ui::View> parentView() override { return host_.lock(); }
    // Once the host is gone the answers fall back to an empty rectangle, a zero point or a null
    // picture, so a controller that outlives the host still gets a value.
    core::Rect2D displayedImageFrame() override {
        const auto host = host_.lock();
        return host ? host->displayedImageFrame() : core::Rect2D{};
    }
    // The edited picture comes from the canvas and the unedited one from the image view, so the
    // two differ as soon as the canvas holds changes.
    img::ImagePtr editedImage() override {
        const auto host = host_.lock();
        return host ? host->metalView->modifiedImage() : nullptr;
    }
    img::ImagePtr uneditedImage() override {
        const auto host = host_.lock();
        return host ? host->imageView->image() : nullptr;
    }
    core::Rect2D imageViewBounds() override {
        const auto host = host_.lock();
        return host ? host->imageView->bounds() : core::Rect2D{};
    }
    core::Point2D circleCenter() override {
        const auto host = host_.lock();
        return host ? host->circleCenter() : core::Point2D{};
    }

private:
    // Weak, because a strong pointer would close a ring from host to controller to this object and
    // back to the host, and none of them would be freed.
    std::weak_ptr<GLCanvasContainerView> host_;
};

// ---- Faces ----

bool GLCanvasContainerView::resetFaceState() { return metalView->resetFaceState(); }

bool GLCanvasContainerView::hasMultipleFaces() const { return metalView->faceCount() > 1; }

// The result is in face index order, so entry k belongs to face k. Without a superview there is no
// coordinate space to convert into, and the list stays empty even when faces were found.
std::vector<core::Rect2D> GLCanvasContainerView::faceRectsInSuperview() const {
    std::vector<core::Rect2D> rects;
    if (!superview()) return rects;
    for (int face = 0; face < metalView->faceCount(); ++face)
        rects.push_back(metalView->convertRectTo(metalView->faceRect(face), superview()));
    return rects;
}

void GLCanvasContainerView::zoomToCurrentFace() {
    scrollView->zoomToRect(metalView->zoomRectForFace(metalView->currentFaceIndex, true), true);
}

// The zoom rectangle is asked for by the index passed in, not by currentFaceIndex, so it is right
// although the selection changes one line later.
void GLCanvasContainerView::selectFace(int face, bool notify) {
    scrollView->zoomToRect(metalView->zoomRectForFace(face), true);
    metalView->selectFace(face, notify);
}

// ---- Brushes and face tools ----

void GLCanvasContainerView::setEraseMode(bool on) { metalView->setEraseMode(on); }

void GLCanvasContainerView::activateColorBrush() { metalView->activateColorBrush(); }

// Reshape and refine are one canvas call with the two types swapped; keep the argument order
// mirrored between these two methods.
void GLCanvasContainerView::activateReshape() { metalView->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE); }

void GLCanvasContainerView::activateRefine() { metalView->activateReshape(ReshapeType::REFINE, ReshapeType::RESHAPE_1); }

void GLCanvasContainerView::activateFaceBlend(FaceBlendFeature feature, const TunePtr& tune) {
    metalView->activateFaceBlend(feature, tune);
}

void GLCanvasContainerView::activateLipBlend(LipBlendFeature feature, const TunePtr& tune) {
    metalView->activateLipBlend(feature, tune);
}

void GLCanvasContainerView::activateNoseBlend(NoseBlendFeature feature, const TunePtr& tune) {
    metalView->activateNoseBlend(feature, tune);
}

void GLCanvasContainerView::activateEyesBlend(EyesBlendFeature feature, const TunePtr& tune) {
    metalView->activateEyesBlend(feature, tune);
}

void GLCanvasContainerView::resetReshape() { metalView->resetReshape(); }

// ---- Accessories ----

bool GLCanvasContainerView::shouldActivateAccessoriesViewController() {
    return accessoriesContainerView()->shouldActivateAccessoriesViewController();
}

void GLCanvasContainerView::createAccessoryView(const img::ImagePtr& picture) {
    accessoriesContainerView()->createAccessoryView(picture);
}

void GLCanvasContainerView::activateAccessoriesSize() { accessoriesContainerView()->activateAccessoriesSize(); }

void GLCanvasContainerView::activateAccessoriesReshape() { accessoriesContainerView()->activateAccessoriesReshape(); }

void GLCanvasContainerView::addAccessories() { accessoriesContainerView()->addAccessories(); }

void GLCanvasContainerView::deleteAccessories() { accessoriesContainerView()->deleteAccessories(); }

bool GLCanvasContainerView::shouldAutoScrollAccessories() {
    return accessoriesContainerView()->shouldAutoScrollAccessories();
}

void GLCanvasContainerView::activateAccessoriesErase() { accessoriesContainerView()->activateAccessoriesErase(); }

void GLCanvasContainerView::activateAccessoriesRestore() { accessoriesContainerView()->activateAccessoriesRestore(); }

// Raises the layer above its siblings and hands it to the scroll view. detachAccessories undoes
// both, so the two methods have to stay in step.
void GLCanvasContainerView::attachAccessories() {
    const auto& layer = accessoriesContainerView();
    if (auto* holder = layer->superview()) holder->bringSubviewToFront(layer.get());
    scrollView->accessoriesContainerView = layer;
    // A double tap belongs to the accessory under it.
    if (const auto& doubleTap = scrollView->doubleTapGestureRecognizer()) doubleTap->setEnabled(false);
}

void GLCanvasContainerView::detachAccessories() {
    const auto& layer = accessoriesContainerView();
    if (auto* holder = layer->superview()) holder->sendSubviewToBack(layer.get());
    scrollView->accessoriesContainerView.reset();
    // Attaching does not touch the pinch, yet it is switched on here whatever state it was left
    // in, so zooming works again once the layer is gone.
    if (const auto& pinch = scrollView->pinchGestureRecognizer()) pinch->setEnabled(true);
    if (const auto& doubleTap = scrollView->doubleTapGestureRecognizer()) doubleTap->setEnabled(true);
}

// ---- Steps, slider and the picture ----

void GLCanvasContainerView::undo() { metalView->undo(); }

void GLCanvasContainerView::redo() { metalView->redo(); }

void GLCanvasContainerView::discardChanges() {
    accessoriesContainerView()->discardChanges();
    metalView->discardChanges();
}

// Both receivers get the value, whichever tool is active. The canvas clamps it to its own range,
// so 1.5 arrives there as 1, and it ignores the value while it has no current pass or no picture.
void GLCanvasContainerView::setSliderValue(float value) {
    accessoriesContainerView()->accessoriesSliderSetter(value);
    metalView->setSliderValue(value);
}

// The slider value is accepted but unused here and in refreshRecolor: the canvas's refresh calls
// take no argument.
void GLCanvasContainerView::refreshHairRecolor(float) { metalView->refreshHairRecolor(); }

void GLCanvasContainerView::refreshRecolor(float) { metalView->refreshRecolor(); }

// Folds the accessories into the picture and then applies the canvas's own changes. With
// updateApplied false it stops after applying, and neither the comparison picture nor the canvas's
// picture is replaced here.
void GLCanvasContainerView::commitChanges(bool updateApplied) {
    const auto& accessories = accessoriesContainerView();
    img::ImagePtr flattened;
    // The snapshot is taken over the canvas's modified picture and has to come before
    // discardChanges, which would leave no accessories to draw. With the layer off, flattened
    // stays null and the canvas keeps its picture.
    if (accessories->isAccessoriesViewEnabled())
        flattened = accessories->snapshotCurrentChangesForBackgroundImage(metalView->modifiedImage());
    accessories->discardChanges();
    // Shown before applyChanges, so that the canvas applies with the accessories already in its
    // picture.
    if (flattened) metalView->showImage(flattened);
    metalView->applyChanges();
    const img::ImagePtr result = resultImage();
    if (!updateApplied) return;
    // The comparison picture and the canvas get the same result, so comparing right after a commit
    // shows no difference.
    compareImageRef = result;
    metalView->updateImage(result, std::nullopt);
}

bool GLCanvasContainerView::hasChanges() { return metalView->hasChanges(); }

core::UndoManager& GLCanvasContainerView::canvasUndoManager() { return metalView->canvasUndoManager(); }

void GLCanvasContainerView::updateImage(const img::ImagePtr& picture, const std::optional<std::string>& redraw) {
    metalView->updateImage(picture, redraw);
}

img::ImagePtr GLCanvasContainerView::currentImage() { return metalView->currentImage(); }

// ---- Skin tools ----

void GLCanvasContainerView::activateSmooth(int variation) {
    // Zero selects smooth; any other number, negative ones included, selects smoother.
    metalView->activateSmooth(variation == 0 ? SmoothVeriation::smooth : SmoothVeriation::smoother);
}

void GLCanvasContainerView::activateHeal() { metalView->activateHeal(); }

void GLCanvasContainerView::activateTeethWhitening(const TunePtr& tune) { metalView->activateTeethWhitening(tune); }

// Zooms to the face before the tool starts, as activateEyelash does; the hair recolor starts
// without moving the view.
void GLCanvasContainerView::activateLipRecolor(const LipRecolorModelPtr& item) {
    zoomToCurrentFace();
    metalView->activateLipRecolor(item);
}

void GLCanvasContainerView::activateHairRecolor(const HairRecolorModelPtr& item) { metalView->activateHairRecolor(item); }

void GLCanvasContainerView::activateEyelash(const EyelashModelPtr& item) {
    zoomToCurrentFace();
    metalView->activateEyelash(item);
}

MetalCanvasView::RecolorMasks GLCanvasContainerView::recolorMasks() { return metalView->recolorMasks(); }

void GLCanvasContainerView::setRecolorMasks(const img::ImagePtr& first, const img::ImagePtr& second) {
    metalView->setRecolorMasks(first, second);
}

// The picture the canvas hands back serves as a success flag: done receives the canvas's current
// picture, or null when that flag is null or the canvas has gone. The weak pointer keeps the
// callback from prolonging the canvas's life.
void GLCanvasContainerView::applyAutoRetouch(std::function<void(const img::ImagePtr&)> done) {
    const std::weak_ptr<MetalCanvasView> canvas = metalView;
    metalView->applyAutoRetouch([canvas, done = std::move(done)](const img::ImagePtr& before) {
        const auto view = canvas.lock();
        if (done) done(before && view ? view->currentImage() : nullptr);
    });
}

// Null means the canvas reported that nothing was removed, so a caller can tell that from a
// changed picture.
img::ImagePtr GLCanvasContainerView::removeAutoRetouch() {
    return metalView->removeAutoRetouch() ? metalView->currentImage() : nullptr;
}

void GLCanvasContainerView::restoreAutoRetouch(const img::ImagePtr& withoutRetouch) {
    metalView->restoreAutoRetouch(withoutRetouch);
}

// Flashes the stroke mask over the picture: alpha goes from 0 to 1, waits out the delay, returns
// to 0, and then the view is removed. Without a mask it returns before interaction is blocked.
void GLCanvasContainerView::showRecordedStrokes() {
    const img::ImagePtr strokes = metalView->strokeMaskImage();
    if (!strokes) return;
    auto flash = std::make_shared<ui::ImageView>(imageView->frame(), strokes);
    flash->setTag(strokeMaskFlashTag);
    flash->setAlpha(0);
    subViewsContainerView->addSubview(flash);
    auto& application = ui::Application::shared();
    // Must be matched by the end call in the first completion, which ignores its finished flag so
    // that an interrupted fade also gives interaction back. Touches work again before the fade-out
    // starts.
    application.beginIgnoringInteractionEvents();
    // The container holds the view while it is on screen. The completions take it weakly, so if it
    // is removed early they do nothing to it.
    const std::weak_ptr<ui::ImageView> weak = flash;
    ui::View::animate(strokeFlashInSeconds, [flash] { flash->setAlpha(1); }, [weak](bool) {
        ui::Application::shared().endIgnoringInteractionEvents();
        ui::View::animate(strokeFlashOutSeconds, strokeFlashDelaySeconds, 0, [weak] {
            if (const auto view = weak.lock()) view->setAlpha(0);
        }, [weak](bool) {
            if (const auto view = weak.lock()) view->removeFromSuperview();
        });
    });
}

// ---- Filter-fed tools ----

void GLCanvasContainerView::applyLookupFilter(const img::ImagePtr& lookup, const TunePtr& tune) {
    metalView->applyLookupFilter(lookup, tune);
}

// Does nothing when the view already exists, so activating lens blur or adjust again reuses it
// instead of stacking a second one.
void GLCanvasContainerView::insertFilterView() {
    if (fxlaneView_) return;
    // Made without a size and sized once inside the zoomed view, so its frames are made at the
    // size it is shown at.
    fxlaneView_ = std::make_shared<CanvasFxlaneView>();
    fxlaneView_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    // The view lies over the canvas, so it must not take the touches meant for what is beneath it.
    fxlaneView_->setUserInteractionEnabled(false);
    subViewsContainerView->insertSubviewAbove(fxlaneView_, metalView.get());
    fxlaneView_->setFrame(subViewsContainerView->bounds());
}

void GLCanvasContainerView::removeFilterView() {
    if (!fxlaneView_) return;
    fxlaneView_->setHidden(true);
    fxlaneView_->removeFromSuperview();
    // Dropping the pointer is what lets the next insertFilterView make a new view.
    fxlaneView_.reset();
}

void GLCanvasContainerView::activateLensBlur(const TunePtr& tune) {
    insertFilterView();
    const auto pass = metalView->makeLensBlurPass(tune);
    if (!pass) {
        removeFilterView();  // no picture or no tune: nothing to show
        return;
    }
    // The controller is made only once there is a pass to give it. This container itself is its
    // host, unlike the light-effect controller, which gets a LightFXHost.
    lensblurController = std::make_shared<LensBlurViewController>();
    lensblurController->addLensBlurControllerInView(std::static_pointer_cast<LensBlurHostProtocol>(self()), pass);
    lensblurController->setCircleHidden(false);
    fxlaneView_->setHidden(false);
}

// With apply set, the effect is run while the controller still exists; after the reset there would
// be nothing left to ask. The filter view is removed even when no controller was active.
void GLCanvasContainerView::deactivateLensBlur(bool apply) {
    if (lensblurController) {
        if (apply) lensblurController->applyEffectsAfterControlChanged();
        lensblurController->setCircleHidden(true);
        lensblurController.reset();
    }
    removeFilterView();
}

void GLCanvasContainerView::lensBlurSliderValueChanged(float value, Tool type) {
    if (!lensblurController) return;
    // Tranx drives the size and Vignette the brightness; every other tool value falls through to
    // blur.
    const LensBlurControlType control = type == Tool::Tranx      ? LensBlurControlType::size
                                        : type == Tool::Vignette ? LensBlurControlType::brightness
                                                                 : LensBlurControlType::blur;
    lensblurController->lensBlurSliderValueChanged(control, value);
}

void GLCanvasContainerView::activateAdjust(const TunePtr& tune) {
    insertFilterView();
    const auto pass = metalView->makeAdjustPass(tune);
    if (!pass) {
        removeFilterView();  // no picture or no tune: nothing to show
        return;
    }
    pass->configFilters(fxlaneView_);
    // The filters are set up on the view before the tune is assigned. Later slider changes go
    // through updateAdjust, which replaces just the tune.
    pass->selectedTune = tune;
    hsbcBlend_ = pass;
    fxlaneView_->setHidden(false);
}

// Applying needs a pass that is still alive, since hsbcBlend_ does not own it. If it has gone,
// nothing is applied, but the filter view is still taken away.
void GLCanvasContainerView::deactivateAdjust(bool apply) {
    if (const auto pass = hsbcBlend_.lock(); apply && pass) {
        // The filters run first, so that the render after them shows their result.
        pass->processFxlane();
        metalView->renderCurrentBlend();
    }
    if (fxlaneView_) fxlaneView_->setHidden(true);
    hsbcBlend_.reset();
    removeFilterView();
}

void GLCanvasContainerView::updateAdjust(const TunePtr& tune) {
    // Ignored once the pass has gone or the tool was deactivated.
    if (const auto pass = hsbcBlend_.lock()) pass->selectedTune = tune;
}

void GLCanvasContainerView::activateLightFX(const img::ImagePtr& overlay, const TunePtr& tune) {
    lightFXBlend_ = metalView->applyLightFX(overlay, tune);
    // The previous controller takes its view away before the new one is added, so choosing another
    // overlay does not leave two effect views on the picture.
    removeLightFXController();
    lightFxController = std::make_shared<LightFXViewController>();
    lightFxController->addLightFXController(std::make_shared<LightFXHost>(self()), overlay);
}

void GLCanvasContainerView::removeLightFXController() {
    if (!lightFxController) return;
    lightFxController->removeLightFXView();
    lightFxController.reset();
}

void GLCanvasContainerView::deactivateLightFX(bool apply) {
    // Needs both the pass and the controller, because the controller supplies the edited picture.
    // A second call with apply set does nothing: the first one dropped the controller.
    if (const auto pass = lightFXBlend_.lock(); apply && pass && lightFxController) {
        pass->generateFilteredTexture(lightFxController->getEditedImage(), img::ImagePtr{});
        metalView->renderCurrentBlend();
    }
    // Comes after the edited picture was read, as it destroys the controller that holds it, and
    // also runs when the effect is cancelled.
    removeLightFXController();
}

void GLCanvasContainerView::setLightFXOpacity(float value) {
    // Without an active controller the value is dropped, not kept for the next one.
    if (lightFxController) lightFxController->setOpacity(value);
}

}  // namespace pellix
