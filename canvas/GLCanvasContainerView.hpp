#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/AccessoriesView.hpp"
#include "canvas/CanvasContainerView.hpp"
#include "canvas/MetalCanvasView.hpp"
#include "effects/LensBlurViewController.hpp"
#include "effects/LightFXViewController.hpp"
#include "effects/ZVRFxlaneView.hpp"
#include "foundation/AnimateView.hpp"
#include "foundation/Tool.hpp"
#include "platform/core/NotificationCenter.hpp"

namespace pellix {

// The filter display view over the zoomable canvas: its frames are made at its size on screen
// (through the zoom), so the live preview stays a screen-sized proxy of a large picture. Give it
// its frame once it is in the zoomed view.
class CanvasFxlaneView : public ZVRFxlaneView {
public:
    using ZVRFxlaneView::ZVRFxlaneView;

protected:
    core::Size2D viewSizeInPixels() const override;
};

// The view through which the editing screen reaches the editing canvas. Its zooming content holds
// the canvas, the comparison view above it and the accessories layer, which lies behind the canvas
// until the accessories tool brings it forward; while the lens-blur, adjust or light-effect tool
// is open it also holds that tool's controller and filter view. It is the canvas's delegate (touches
// go to the accessories layer while that is enabled), shows the progress burst over the faces,
// and hosts the lens-blur and light-effect controllers. The editor calls the operations below
// (one per request); they do nothing where their controller or pass is absent. Made as the editing
// screen's interface file makes it (`loadFromNib`). Main thread only.
class GLCanvasContainerView : public CanvasContainerView,
                              public MetalCanvasViewDelegate,
                              public LensBlurHostProtocol {
public:
    // The tag of the painted-area flash's view.
    static constexpr int strokeMaskFlashTag = 100991;
    // The progress burst's side over a picture without faces.
    static constexpr double facelessBurstSide = 200;
    // The zoom the bursts over faces are drawn for: 1.25 times their face box.
    static constexpr double faceBurstZoom = 0.8;

    static std::shared_ptr<GLCanvasContainerView> loadFromNib(core::Rect2D frame);
    explicit GLCanvasContainerView(core::Rect2D frame);
    ~GLCanvasContainerView() override;

    std::shared_ptr<MetalCanvasView> metalView;
    // The progress bursts shown and not yet played to their end.
    std::vector<std::shared_ptr<AnimateView>> animateViewList;
    // The picture as of the last applied step: what the editor saves, shares and backs up.
    img::ImagePtr compareImageRef;
    std::shared_ptr<LensBlurViewController> lensblurController;
    std::shared_ptr<LightFXViewController> lightFxController;

    MetalCanvasView& canvas() const { return *metalView; }
    // Made on first use over the canvas and kept from then on.
    const std::shared_ptr<AccessoriesContainerView>& accessoriesContainerView();
    std::shared_ptr<HSBCBlend_Metal> hsbcBlend() const { return hsbcBlend_.lock(); }
    std::shared_ptr<LightFXBlend_Metal> lightFXBlend() const { return lightFXBlend_.lock(); }
    std::shared_ptr<CanvasFxlaneView> filterView() const { return fxlaneView_; }

    // ---- The container's operations, with the canvas ----
    void setEditingImage(const img::ImagePtr& image, const img::ImagePtr& originalImage, bool shouldUpdateColor) override;
    void updateZoomScales(core::Size2D viewport) override;
    img::ImagePtr appliedImage() override { return compareImageRef; }
    img::ImagePtr resultImage() override;

    // ---- The editor's requests ----
    bool resetFaceState();
    bool hasMultipleFaces() const;
    // The face boxes in the coordinates of the host's superview; none without a superview.
    std::vector<core::Rect2D> faceRectsInSuperview() const;
    void zoomToCurrentFace();
    void selectFace(int face, bool notify = false);
    void setEraseMode(bool on = true);
    void activateColorBrush();
    void activateReshape();
    void activateRefine();
    bool shouldActivateAccessoriesViewController();
    void createAccessoryView(const img::ImagePtr& picture);
    void activateAccessoriesSize();
    void activateAccessoriesReshape();
    void addAccessories();
    void deleteAccessories();
    bool shouldAutoScrollAccessories();
    void activateAccessoriesErase();
    void activateAccessoriesRestore();
    void activateFaceBlend(FaceBlendFeature feature, const TunePtr& tune);
    void activateLipBlend(LipBlendFeature feature, const TunePtr& tune);
    void activateNoseBlend(NoseBlendFeature feature, const TunePtr& tune);
    void activateEyesBlend(EyesBlendFeature feature, const TunePtr& tune);
    void undo();
    void redo();
    void discardChanges();
    void resetReshape();
    void setSliderValue(float value);
    // The lip or hair colour item's settings changed: the current colour is drawn again (the
    // value is not read).
    void refreshHairRecolor(float value);
    void refreshRecolor(float value);
    // Flattens the placed accessories into the picture, applies the canvas's tool; with
    // `updateApplied` the result becomes the applied picture and the stroke undo's base.
    void commitChanges(bool updateApplied = true);
    bool hasChanges();
    core::UndoManager& canvasUndoManager();
    void updateImage(const img::ImagePtr& picture, const std::optional<std::string>& redraw);
    img::ImagePtr currentImage();
    // One burst over each face (one in the middle of a picture without faces), in place of any not
    // yet played.
    void showProgressViews();
    // Plays the bursts; each leaves when its play ends.
    void animateProgressViews();
    void activateLensBlur(const TunePtr& tune);
    void deactivateLensBlur(bool apply = false);
    // The lens-blur sliders: Tranx sets the transition ring, Vignette the darkening, any other the blur.
    void lensBlurSliderValueChanged(float value, Tool type);
    void applyLookupFilter(const img::ImagePtr& lookup, const TunePtr& tune);
    void activateAdjust(const TunePtr& tune);
    void deactivateAdjust(bool apply = false);
    void updateAdjust(const TunePtr& tune);
    void activateLightFX(const img::ImagePtr& overlay, const TunePtr& tune);
    void removeLightFXController();
    void deactivateLightFX(bool apply = false);
    void setLightFXOpacity(float value);
    // The skin tools (smoothing variation 0 is Smooth, any other Smoother).
    void activateSmooth(int variation);
    void activateHeal();
    void activateTeethWhitening(const TunePtr& tune);
    // The makeup tools; without an item a tool is only made ready. The lip and eyelash tools zoom
    // to the current face first; hair reaches beyond the face's box, so its tool does not zoom.
    void activateLipRecolor(const LipRecolorModelPtr& item);
    void activateHairRecolor(const HairRecolorModelPtr& item);
    void activateEyelash(const EyelashModelPtr& item);
    // The current makeup tool's masks for the mask editor, and the masks it gives back.
    MetalCanvasView::RecolorMasks recolorMasks();
    void setRecolorMasks(const img::ImagePtr& first, const img::ImagePtr& second);
    // Applies the automatic retouch; `done` gets the retouched picture, or none when nothing was
    // retouched. It runs on the main queue, later when the skin mask has to be made first.
    void applyAutoRetouch(std::function<void(const img::ImagePtr& retouched)> done);
    // Takes the retouch back: the picture without it, or none when none was applied.
    img::ImagePtr removeAutoRetouch();
    // After a project undo or redo: the retouch applied (removable back to `withoutRetouch`) or not.
    void restoreAutoRetouch(const img::ImagePtr& withoutRetouch);
    // The painted strokes shown briefly over the canvas (faded in, then out and removed); nothing
    // without painted strokes. Touches are ignored while it fades in.
    void showRecordedStrokes();
    static constexpr double strokeFlashInSeconds = 0.2, strokeFlashDelaySeconds = 0.1, strokeFlashOutSeconds = 0.15;
    // The accessories layer comes in front of the canvas and takes the canvas's touches.
    void attachAccessories();
    // It goes back behind the canvas; pinching zooms again.
    void detachAccessories();

    // ---- The scroll view ----
    void scrollViewWillBeginZooming(ui::ScrollView& scroll, ui::View* view) override;
    void scrollViewDidEndZooming(ui::ScrollView& scroll, ui::View* view, double scale) override;
    // The eyelash handles keep their size on the screen while the picture zooms.
    void scrollViewDidZoom(ui::ScrollView& scroll) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&) override;

    // ---- The canvas's delegate ----
    bool isCanvasEditingEnabled() override { return !isAccessoriesLayerEnabled(); }
    bool isCanvasSlidingEnabled() override { return !isAccessoriesLayerEnabled(); }
    bool isAccessoriesLayerEnabled() override;
    bool handleTouchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    bool handleTouchesMoved(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    bool handleTouchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void showProgressAnimation() override { showProgressViews(); }
    double currentZoomScale() override { return scrollView->zoomScale(); }

    // ---- The lens blur's host ----
    std::shared_ptr<ui::View> parentView() override { return shared_from_this(); }
    // The focus circle lives in picture coordinates and zooms with the picture.
    std::shared_ptr<ui::View> circleHostView() override { return subViewsContainerView; }
    // The filter view while one shows, else the canvas.
    std::shared_ptr<ui::View> fxlaneView() override;
    core::Point2D circleCenter() override;
    core::Point2D convertCenterToGPUCoordinate(core::Point2D point) override;
    void updateCanvasInDisplay() override;

protected:
    void awakeFromNib() override;

private:
    class LightFXHost;
    std::shared_ptr<GLCanvasContainerView> self() {
        return std::static_pointer_cast<GLCanvasContainerView>(shared_from_this());
    }
    // Posts "SliderHide" (while the accessories layer is enabled) and shows or hides its controls.
    void accessoriesGestureBegan();
    void accessoriesGestureEnded();
    // The filter view over the canvas, made when absent.
    void insertFilterView();
    void removeFilterView();
    void removeProgressView(const AnimateView* view);
    void canvasTouchStarted();
    void canvasTouchEnded();
    void canvasImageRendered();

    std::shared_ptr<AccessoriesContainerView> accessoriesContainerView_;
    std::shared_ptr<CanvasFxlaneView> fxlaneView_;
    std::weak_ptr<HSBCBlend_Metal> hsbcBlend_;
    std::weak_ptr<LightFXBlend_Metal> lightFXBlend_;
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;
};

}  // namespace pellix
