#pragma once
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/BlendFeatures.hpp"
#include "canvas/FaceReshapeMemory.hpp"
#include "effects/ColorBlend_Metal.hpp"
#include "effects/EyesBlend_Metal.hpp"
#include "effects/FaceBlend_Metal.hpp"
#include "effects/HSBCBlend_Metal.hpp"
#include "effects/LightFXBlend_Metal.hpp"
#include "effects/Lensblur_Metal.hpp"
#include "effects/LipBlend_Metal.hpp"
#include "effects/LookupBlend_Metal.hpp"
#include "effects/NoseBlend_Metal.hpp"
#include "effects/ReshapeBlend_Metal.hpp"
#include "effects/EyelashBlend_Metal.hpp"
#include "effects/HairRecolorBlend_Metal.hpp"
#include "effects/LipRecolorBlend_Metal.hpp"
#include "effects/AutoRetouchBlend_Metal.hpp"
#include "effects/InpaintBlend_Metal.hpp"
#include "effects/ModifiedRetouchDrawer_Metal.hpp"
#include "effects/TeethWhiteningBlend_Metal.hpp"
#include "face/MaskManager.hpp"
#include "foundation/Tune.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/MetalLayer.hpp"
#include "platform/ui/View.hpp"
#include "render/BaseBlend_Metal.hpp"
#include "render/LineBrush_Metal.hpp"
#include "render/PBUndoManager.hpp"
#include "render/TextureDrawShader_Metal.hpp"

namespace pellix {

class FaceGeometry;
class WarpedPoints;

// What the canvas asks of its host.
class MetalCanvasViewDelegate {
public:
    virtual ~MetalCanvasViewDelegate() = default;
    // Whether a finished slider change may become an undo step.
    virtual bool isCanvasEditingEnabled() = 0;
    // Whether a slider start may record a snapshot.
    virtual bool isCanvasSlidingEnabled() = 0;
    virtual bool isAccessoriesLayerEnabled() = 0;
    // The host may take the touches first; true means it did.
    virtual bool handleTouchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) = 0;
    virtual bool handleTouchesMoved(const ui::TouchSet& touches, const ui::TouchEvent& event) = 0;
    virtual bool handleTouchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) = 0;
    virtual void showProgressAnimation() = 0;
    virtual double currentZoomScale() = 0;
};

// The editing canvas: the picture being edited as GPU textures (as loaded, as edited, and the base
// of the face-reshape passes), one pass per tool made on first use, the canvas brush whose mask
// the current pass draws through, and the stroke undo. One point is one picture pixel; touches
// and passes use a bottom-left origin. Results are shown by drawing into the layer's next
// drawable. Made through `make`; the host sets `image` and the delegate before the first layout,
// which loads the picture. Main thread only.
class MetalCanvasView : public ui::View, public PBUndoManagerDelegate {
public:
    static constexpr const char* MetalCanvasViewUndoRedoUpdateNotification = "kMetalCanvasViewUndoRedoUpdateNotification";
    static constexpr const char* MetalCanvasViewTouchStarted = "kMetalCanvasViewTouchStarted";
    static constexpr const char* MetalCanvasViewTouchEnded = "kMetalCanvasViewTouchEnded";
    static constexpr const char* MetalCanvasViewImageRendered = "kMetalCanvasViewImageRendered";

    static std::shared_ptr<MetalCanvasView> make(core::Rect2D frame);
    explicit MetalCanvasView(core::Rect2D frame);
    ~MetalCanvasView() override;

    // ---- Textures and display ----
    img::ImagePtr image;
    std::weak_ptr<MetalCanvasViewDelegate> canvasViewDelegate;
    std::shared_ptr<gpu::Drawable> presentedDrawable;
    bool firstTouch = false;
    bool initialized = false;
    gpu::TexturePtr originalTexture;
    gpu::TexturePtr currentModifiedTexture;
    gpu::TexturePtr glimoraCurrentTexture;
    int autoRetouchDeactive = 0;
    int currentFaceIndex = 0;
    ui::MetalLayer* metalLayer = nullptr;
    RenderingResources& resources;
    MaskManager& maskManager;
    std::shared_ptr<BaseBlend_Metal> currentBlend;
    std::optional<core::Point2D> location, previousLocation;
    std::optional<bool> faceDetectedBool;
    double contentScaleFactor = 1;

    double zoomScale() const { return zoomScale_; }
    // Recomputes the brush size for the zoom (and the reshape passes' area).
    void setZoomScale(double scale);

    void setUpLayer();
    void layoutSubviews() override;
    // Loads a picture into the textures and shows it; a picture without pixels loads nothing.
    void setImage(const img::ImagePtr& picture);
    // Whether a picture is loaded: every tool, stroke and slider needs one.
    bool hasPicture() const { return currentModifiedTexture != nullptr; }
    std::shared_ptr<gpu::Drawable> getDrawable() override;
    std::shared_ptr<gpu::Drawable> getDrawable(gpu::Region changing) override;
    // The frame last put on the screen (the loaded picture before anything was shown).
    img::ImagePtr currentSnapshot();
    gpu::TexturePtr currentSnapshotTexture() override;
    std::optional<std::uint64_t> presentedFrames() const override { return presentedFrames_; }
    std::optional<gpu::Region> screenChangedSince(std::uint64_t frame) const override;
    void showImage(const img::ImagePtr& picture);
    // The undo base becomes the picture; with a redraw request it is also shown.
    void updateImage(const img::ImagePtr& picture, const std::optional<std::string>& redraw);
    img::ImagePtr currentImage();
    img::ImagePtr modifiedImage();
    int faceCount() const { return maskManager.faceCount(); }
    core::Rect2D faceRect(int index) const { return maskManager.faceBoundingBox(index); }
    void appWillTerminate();

    // ---- Passes ----
    // Each is made on first use at the canvas size; the brush and the passes only once a picture
    // is loaded (null before).
    std::shared_ptr<TextureDrawShader_Metal> textureShader();
    std::shared_ptr<LineBrush_Metal> brushShader();
    std::shared_ptr<ReshapeBlend_Metal> reshapeBlend();
    std::shared_ptr<ReshapeBlend_Metal> refineBlend();
    std::shared_ptr<EyesBlend_Metal> eyesBlend();
    std::shared_ptr<NoseBlend_Metal> noseBlend();
    std::shared_ptr<LipBlend_Metal> lipBlend();
    std::shared_ptr<FaceBlend_Metal> faceBlend();
    std::shared_ptr<LookupBlend_Metal> lookupBlend();
    std::shared_ptr<LightFXBlend_Metal> lightFXBlend();
    std::shared_ptr<HSBCBlend_Metal> hsbcBlend();
    // Paints blue until told another colour.
    std::shared_ptr<ColorBlend_Metal> colorBlend();
    std::shared_ptr<Lensblur_Metal> lensblurBlend();
    std::optional<EyesBlendFeature> eyesBlendActivatedFeature;
    std::optional<NoseBlendFeature> noseBlendActivatedFeature;
    std::optional<LipBlendFeature> lipBlendActivatedFeature;
    std::optional<FaceBlendFeature> faceBlendActivatedFeature;

    // Tool changes. A missing tune is said on the console and changes nothing.
    // The reshape tool (type RESHAPE_1, other REFINE) or the refine tool (the reverse): its pass
    // starts afresh, from the other one's result when that was current.
    void activateReshape(ReshapeType type, ReshapeType other);
    // The reshape starts again from the edited picture, as an undoable step after the earlier ones.
    void resetReshape();
    void activateEyesBlend(EyesBlendFeature feature, const TunePtr& tune);
    void activateNoseBlend(NoseBlendFeature feature, const TunePtr& tune);
    void activateLipBlend(LipBlendFeature feature, const TunePtr& tune);
    void activateFaceBlend(FaceBlendFeature feature, const TunePtr& tune);
    void applyLookupFilter(const img::ImagePtr& lookup, const TunePtr& tune);
    std::shared_ptr<LightFXBlend_Metal> applyLightFX(const img::ImagePtr& overlay, const TunePtr& tune);
    std::shared_ptr<HSBCBlend_Metal> makeAdjustPass(const TunePtr& tune);
    std::shared_ptr<Lensblur_Metal> makeLensBlurPass(const TunePtr& tune);
    // The colour brush takes over from the tool that is current (none: nothing happens), with a
    // clear mask and no undo steps; when it is current already it only paints blue again.
    void activateColorBrush();

    void renderCurrentBlend();
    void blendCurrentPass();
    bool hasActiveTool() const { return currentBlend != nullptr; }
    void setEraseMode(bool on);
    int drawingMode();
    void setBrushColor(double red, double green, double blue);
    void deactivateTools();
    bool resetFaceState();
    void applyChanges();
    void discardChanges();

    // ---- Slider values ----
    void setSliderValue(double value);
    void setIntensity(double value);
    void settingIntensityValueDidBegin();
    void settingIntensityValueDidEnd();
    std::array<float, 10> sliderList{};
    std::vector<float> faceLandMarkPoint = std::vector<float>(130, 0.0f);
    int undoStateSelected = 0;
    FaceReshapeMemory faceReshapeMemory;
    // Makes another face the one being edited; notify posts the value its feature shows.
    void selectFace(int face, bool notify);
    // The face's zooming rectangle (of the current face when asked); zero without one.
    core::Rect2D zoomRectForFace(int face, bool current = false) const;
    void loadLandmarks(int face);
    void restoreFeatureValues(int face);
    void loadSliderList(int face);
    void applySliderList();
    void setFaceReshapeValue(float value);
    // The base picture for face `face` (about to be edited): the edited picture with the other
    // faces' reshapes, face `last` (edited last) by the values it was last given.
    void bakeOtherFaces(int face, int last);
    // -1 when no face-reshape pass is current; else 1 when the value restored belongs to the
    // feature and face on the slider, 0 when not (also when the memory has nothing to restore).
    int faceReshapeUndoStep();
    int faceReshapeRedoStep();
    float storedSliderValue(int state, int face) const { return faceReshapeMemory.storedSliderValue(state, face); }

    // ---- Lip, hair and eyelash tools ----
    // Each pass belongs to the face that was current when it was made (none without a record);
    // face selection, resets and `deactivateTools` drop them, the lip and hair masks going back
    // to the face they came from. While a pass lives its masks are the working copy.
    std::shared_ptr<LipRecolorBlend_Metal> lipRecolorBlend();
    std::shared_ptr<HairRecolorBlend_Metal> hairRecolorBlend();
    std::shared_ptr<EyelashBlend_Metal> eyelashBlend();
    // Replaces (none: drops) the hair pass; the old pass's mask first goes back to its face.
    void setHairRecolorBlend(std::shared_ptr<HairRecolorBlend_Metal> pass, std::shared_ptr<FaceData> face);
    // Without an item a tool is only made current; with one the item is drawn and becomes an
    // undo step (none when the face has no masks or points to draw with).
    void activateLipRecolor(const LipRecolorModelPtr& item);
    void activateHairRecolor(const HairRecolorModelPtr& item);
    // Whether the hair pass has hair to colour (none without a pass; see HairRecolorBlend_Metal).
    bool hairPassHasHair() const;
    // Without an item the eyelash points are kept, to come back if the user cancels handle edits.
    void activateEyelash(const EyelashModelPtr& item);
    // The lip pass's masks go back to its face.
    void saveLipMasks();
    // The edited picture with the current tool's masks: the lower and upper lip, or the hair and
    // none; all none for other tools.
    struct RecolorMasks {
        img::ImagePtr picture, first, second;
    };
    RecolorMasks recolorMasks();
    // Masks edited by hand become the current tool's masks (at the picture's size) and the item is
    // drawn through them; an absent mask leaves the one before.
    void setRecolorMasks(const img::ImagePtr& first, const img::ImagePtr& second);
    // Masks made once the picture was warped (reshape brushes, face-reshape tools) since its faces
    // were found follow those warps as masks made before them do: they are made on the photo as
    // found, with the faces' points where they were found, and then warped as the picture was.
    // The photo as found, or none when the picture has not been warped (masks are made on the
    // picture as it is then).
    img::ImagePtr photoAsFound() const;
    // Runs `make` (which copies the faces' points, as a mask build does when asked) with every
    // face's points back where they were found, then puts them back.
    void withPointsAsFound(const std::function<void()>& make);
    // A mask made on the photo as found, warped as the picture was since.
    FaceMaskPtr warpedAsPicture(const FaceMaskPtr& mask) const;
    // The faces' geometry as it is now (see FaceGeometry), for a project step to put back with
    // its picture; whether a warp was applied since it was taken; and putting it back, the faces
    // and the warps since they were found, with the makeup passes released first as a warp does.
    std::shared_ptr<const FaceGeometry> faceGeometry() const;
    bool warpedSince(const FaceGeometry& geometry) const;
    void restoreFaceGeometry(const FaceGeometry& geometry);
    // The current makeup pass draws its item again after the item's settings changed.
    void reapplyMakeupModel();
    void refreshHairRecolor();
    void refreshRecolor();
    // True: strokes paint; false: the current face's eyelash handles are shown and take touches.
    bool eyelashViewMode = true;
    void toggleEyelashEditing();
    // Keeps the eyelash points as edited, or puts back those kept when the tool started, and
    // leaves handle editing.
    void endEyelashEditing(bool keep);
    void updateEyelashHandles(double zoomScale);

    // ---- Heal, smoothing, automatic retouch and teeth whitening ----
    // Heal and smoothing paint a mask; the lift of the finger computes the stroke (healed or
    // smoothed) and blends it in through the mask, one undo step, the mask then cleared.
    std::shared_ptr<InpaintBlend_Metal> inpaintBlend();  // the heal pass
    std::shared_ptr<InpaintBlend_Metal> smoothBlend();
    std::shared_ptr<AutoRetouchBlend_Metal> autoRetouchBlend();
    std::shared_ptr<TeethWhiteningBlend_Metal> teethWhiteBlend();
    void activateSmooth(SmoothVeriation variation);
    void activateHeal();
    // The current face's teeth mask becomes the tool's first stroke, one undo step; strokes add to
    // it or erase from it. Without the face's teeth mask nothing happens and the console says so.
    void activateTeethWhitening(const TunePtr& tune);
    // The painted mask as a picture, every recorded stroke of the heal and smoothing passes
    // stamped again; none without painted strokes (unless teeth whitening is current).
    img::ImagePtr strokeMaskImage();
    // The lift of a heal or smoothing stroke: the replacement into the pass, blended in through the
    // mask at intensity 0.5, the mask cleared, the result kept as the pass's strokes so far. The
    // heal's replacement is the painted area inpainted at full resolution on a crop around it
    // (only that crop is read back), at every zoom.
    void inpaintStrokeEnded(InpaintBlend_Metal& pass);
    // The automatic retouch: the skin of the whole picture smoothed through the automatic skin
    // mask, which is made once per picture off the main queue (the screen stays responsive) and
    // completes on it. `done` runs on the main queue with the picture as it was before, or with
    // none when a retouch is applied or under way already, or there is no picture. The host's
    // progress animation is asked for once per retouch.
    using RetouchCompletion = std::function<void(const img::ImagePtr& before)>;
    void applyAutoRetouch(RetouchCompletion done);
    // Takes the retouch back: the retouched picture, or none when no retouch is applied.
    img::ImagePtr removeAutoRetouch();
    // The retouch as it stands with the picture a project undo or redo has just shown: applied,
    // and removable back to `withoutRetouch`, or (given none) not applied.
    void restoreAutoRetouch(const img::ImagePtr& withoutRetouch);
    bool isRetouchUnderWay() const { return retouchUnderWay_; }
    // The automatic skin mask, blurred, white on skin; made once per picture.
    img::ImagePtr skinMaskedImage;
    // The picture before the automatic retouch, while it can be removed.
    img::ImagePtr lastImageRetouch;
    static constexpr float autoRetouchStrength = 0.79f;
    // The skin mask's blur: 0.04 of the first face box's height, at most 20; 20 without faces.
    static double skinMaskBlurRadius(const std::vector<FaceLandMarkPtr>& faces);
    // A Gaussian blur of the picture by `radius` pixels, at its size; edge pixels repeat outwards
    // so that the picture's border keeps its colour and opacity.
    static img::ImagePtr blurredImage(const img::ImagePtr& picture, double radius);

    // ---- Strokes ----
    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

    // ---- Undo ----
    std::shared_ptr<PBUndoManager> pbUndoManager();
    // One undo step for the change just made, registered one turn of the main queue later.
    void registerUndoState(const img::ImagePtr& media = nullptr);
    void postUndoRedoUpdate(bool notify, float intensity);
    void updateUIState(UndoManagerProtocol& manager) override;
    void undoManagerUndoAction(PBUndoManager& manager, const std::optional<std::string>& action,
                               const TiledPicturePtr& snapshot, double slider) override;
    void undoManagerRedoAction(PBUndoManager& manager, const std::optional<std::string>& action,
                               const TiledPicturePtr& snapshot, double slider) override;
    StrokeUndoRestore restoreStyle(const BaseBlend_Metal& pass) const override;
    void undo();
    void redo();
    bool hasChanges();
    core::UndoManager& canvasUndoManager() { return pbUndoManager()->manager(); }

protected:
    // The steps every tool change is made of: the edited picture into the pass's current texture
    // and the pass made current; its current texture into its result; the stroke undo redrawing
    // through it.
    void startPass(const std::shared_ptr<BaseBlend_Metal>& pass);
    void primePass(const std::shared_ptr<BaseBlend_Metal>& pass);
    void linkPass(const std::shared_ptr<BaseBlend_Metal>& pass);
    void draw(const gpu::TexturePtr& source, const gpu::TexturePtr& target);
    void show(const gpu::TexturePtr& texture);
    // Clears the brush's mask and gathering textures.
    void clearStroke();
    // Ends the tool's stroke history, with the registrations still waiting for their turn.
    void clearUndoHistory();

private:
    enum class StepKind { undo, redo };
    void undoRedoCallback(PBUndoManager& manager, const std::optional<std::string>& action, double slider,
                          StepKind kind);
    // Registrations waiting for their turn of the main queue run now, in order.
    void runPendingUndoStates();
    // The first touch's position in the canvas, y from the bottom; none when it is not a number.
    std::optional<core::Point2D> flipped(core::Point2D point) const;
    // Stamps a segment, records it, and shows the current pass through the mask.
    void strokeSegment(core::Point2D from, core::Point2D to);
    void postTouchNotification(const char* name);

    // The pass a stroke began on: a tool change in the middle of a stroke ends it.
    std::weak_ptr<BaseBlend_Metal> strokePass_;
    bool strokeHasPass_ = false;
    bool strokePainted_ = false;  // a segment of the stroke was stamped
    bool strokeOnCurrentPass() const { return currentBlend && strokePass_.lock() == currentBlend; }
    // The current pass when it is one of the four face-reshape passes.
    GlimoraBlendBase* currentFacePass() const { return dynamic_cast<GlimoraBlendBase*>(currentBlend.get()); }
    ReshapeBlend_Metal* currentReshapePass() const { return dynamic_cast<ReshapeBlend_Metal*>(currentBlend.get()); }
    // Steps 2 to 9 of a face-reshape tool change; false when nothing can change.
    bool activateFaceReshape(const std::shared_ptr<GlimoraBlendBase>& pass, int feature, const TunePtr& tune);
    template <class Feature>
    void activateFaceTool(const std::shared_ptr<GlimoraBlendBase>& pass, std::optional<Feature>& activated,
                          Feature feature, const TunePtr& tune) {
        if (activated && *activated == feature) return;
        if (activateFaceReshape(pass, static_cast<int>(feature), tune)) activated = feature;
    }
    // The rest of a face-reshape undo or redo once the memory has stepped: the slider list, the
    // base picture and the current face's values; 1 when the step was on the slider's feature.
    int faceReshapeStepDone();
    // Draws the face-reshape pass over the base picture given, which receives the result.
    void drawFaceOver(GlimoraBlendBase& pass, const gpu::TexturePtr& base);
    void scaleReshapeAreas(float scale);
    // A warp being applied (the reshape brushes, the face-reshape tools) moves the faces' parts:
    // every mask of every face (lip, teeth, hair, beard) is warped as the picture was, and the
    // face's points move with it, so that a colour drawn later lands on the part as it is now.
    // The makeup passes are released first, their masks going back to their faces.
    void masksFollowWarp();
    // Each mask the face holds, at the canvas's size, drawn over by `warp` and kept; the face's
    // points moved where the warped coordinates say.
    void followWarp(FaceData& face, const std::function<void(const gpu::TexturePtr&)>& warp, const WarpedPoints& points);
    // The warps applied to the picture since its faces were found, all of them together; none
    // before the first. Each warp makes a new one: the coordinate pictures of the one before may
    // be kept by a project step.
    std::unique_ptr<WarpedPoints> pictureWarp_;
    // The reshape brushes' baked lists after each stroke step, and how many of those steps are
    // done: an undo or redo brings back the lists of the step it returns to.
    std::vector<std::vector<ReshapeBlend_Metal::Batch>> reshapeSteps_;
    std::size_t reshapeStepsDone_ = 0;
    void recordReshapeStep(const ReshapeBlend_Metal& pass);
    // The brush scale for the zoom: a fifth (a tenth on a tablet) of the screen's width in picture
    // pixels; not finite for a zero zoom or frame.
    float brushScale() const;
    // A pass of the canvas's size, made when first asked once a picture is loaded.
    template <class Pass, class... Arguments>
    std::shared_ptr<Pass> madePass(std::shared_ptr<Pass>& field, Arguments&&... arguments) {
        if (!field && hasPicture()) field = MetalShader::make<Pass>(std::forward<Arguments>(arguments)...);
        return field;
    }
    // The tune of a tool change, or a console line that it is missing.
    static bool hasTune(const TunePtr& tune, const char* tool);
    // The edited picture read back, the source of the filter-fed passes.
    img::ImagePtr editedPicture() { return resources.imageFrom(currentModifiedTexture); }

    double zoomScale_ = 0;
    std::shared_ptr<FaceData> currentFaceData() const { return maskManager.faceData(currentFaceIndex); }
    // The lip, hair and eyelash passes are dropped (the masks kept by their faces).
    void releaseMakeupPasses();
    // Every pass made for one face (the makeup passes and teeth whitening) is dropped: choosing or
    // resetting the face makes them again for the face then edited.
    void releaseFacePasses();
    bool isMakeupPass(const BaseBlend_Metal& pass) const;
    // After an undo or redo has put a step's picture into the current makeup pass, the pass works
    // again from the edited picture while it shows the step.
    void rebaseMakeupPass();
    // The heal or smoothing pass when it is current.
    InpaintBlend_Metal* currentInpaintPass() const { return dynamic_cast<InpaintBlend_Metal*>(currentBlend.get()); }
    // The skin mask made (none: the retouch is dropped) and the retouch drawn, on the main queue.
    void finishAutoRetouch(const img::ImagePtr& skinMask, const RetouchCompletion& done);
    img::ImagePtr renderAutoRetouch();
    // Starts a heal or smoothing pass: no undo steps, an empty mask, the brush painting by intensity.
    void startInpaintPass(const std::shared_ptr<InpaintBlend_Metal>& pass, float intensity);
    // While the eyelash handles are shown they take the touches; false when they do not.
    bool eyelashHandlesTakeTouch(const ui::TouchSet& touches, ui::TouchPhase phase);
    // A mask picture, a face's mask or a mask texture as a texture of the picture's size (a mask
    // editor's copy is smaller).
    gpu::TexturePtr canvasSizedMask(const img::ImagePtr& mask);
    gpu::TexturePtr canvasSizedMask(const FaceMaskPtr& mask);
    gpu::TexturePtr canvasSizedMask(gpu::TexturePtr texture);
    std::shared_ptr<LipRecolorBlend_Metal> lipRecolorBlend_;
    std::shared_ptr<FaceData> lipFace_;
    std::shared_ptr<HairRecolorBlend_Metal> hairRecolorBlend_;
    std::shared_ptr<FaceData> hairFace_;
    std::shared_ptr<EyelashBlend_Metal> eyelashBlend_;
    std::shared_ptr<FaceData> eyelashHandlesFace_;  // whose handles are shown
    std::uint64_t presentedFrames_ = 0;  // drawables taken, each presented
    // What the last frames redrew (the frame count after each, and its redraw area), oldest first.
    std::deque<std::pair<std::uint64_t, gpu::Region>> redrawn_;
    // Draws into the edited picture so far: with the frame count, whether the screen still shows
    // the picture as discarding last put it there.
    std::uint64_t editedDraws_ = 0;
    struct EditedOnScreen {
        std::uint64_t frame = 0, editedDraws = 0;
    };
    std::optional<EditedOnScreen> editedOnScreen_;
    bool screenShowsEditedPicture() const;
    // A drawable for the next frame: one to draw whole, or one that keeps the frame on screen
    // outside `changing`.
    std::shared_ptr<gpu::Drawable> takeDrawable(std::optional<gpu::Region> changing);
    // The pass whose result the screen shows, as of which frame. Outside the brush's written tiles
    // the screen then agrees with both of the pass's textures, until another frame is shown or a
    // texture is redrawn whole.
    struct ShownPass {
        const BaseBlend_Metal* pass = nullptr;
        std::uint64_t frame = 0;
    } shownPass_;
    // Shows the pass's result; when the screen shows the pass already, only `changed` is redrawn.
    void showPassResult(const BaseBlend_Metal& pass, gpu::Region changed);
    std::shared_ptr<TextureDrawShader_Metal> textureShader_;
    std::shared_ptr<LineBrush_Metal> brushShader_;
    std::shared_ptr<ReshapeBlend_Metal> reshapeBlend_;
    std::shared_ptr<ReshapeBlend_Metal> refineBlend_;
    std::shared_ptr<EyesBlend_Metal> eyesBlend_;
    std::shared_ptr<NoseBlend_Metal> noseBlend_;
    std::shared_ptr<LipBlend_Metal> lipBlend_;
    std::shared_ptr<FaceBlend_Metal> faceBlend_;
    std::shared_ptr<LookupBlend_Metal> lookupBlend_;
    std::shared_ptr<LightFXBlend_Metal> lightFXBlend_;
    std::shared_ptr<HSBCBlend_Metal> hsbcBlend_;
    std::shared_ptr<ColorBlend_Metal> colorBlend_;
    std::shared_ptr<Lensblur_Metal> lensblurBlend_;
    std::shared_ptr<InpaintBlend_Metal> inpaintBlend_;
    std::shared_ptr<InpaintBlend_Metal> smoothBlend_;
    std::shared_ptr<AutoRetouchBlend_Metal> autoRetouchBlend_;
    std::shared_ptr<ModifiedRetouchDrawer_Metal> modifiedRetouchDrawer_;
    std::shared_ptr<TeethWhiteningBlend_Metal> teethWhiteBlend_;
    bool retouchUnderWay_ = false;
    std::shared_ptr<PBUndoManager> pbUndoManager_;
    std::vector<std::function<void()>> pendingUndoStates_;
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;  // last: they go first
};

}  // namespace pellix
