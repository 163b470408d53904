#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/FaceReshapeMemory.hpp"
#include "effects/HSBCBlend_Metal.hpp"
#include "effects/LightFXBlend_Metal.hpp"
#include "effects/LookupBlend_Metal.hpp"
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
    img::ImagePtr lastImageRetouch;
    int autoRetouchDeactive = 0;
    int currentFaceIndex = 0;
    ui::MetalLayer* metalLayer = nullptr;
    RenderingResources& resources;
    MaskManager& maskManager;
    std::shared_ptr<BaseBlend_Metal> currentBlend;
    bool eyelashViewMode = true;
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
    // The frame last put on the screen (the loaded picture before anything was shown).
    img::ImagePtr currentSnapshot();
    gpu::TexturePtr currentSnapshotTexture() override;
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
    std::shared_ptr<LookupBlend_Metal> lookupBlend();
    std::shared_ptr<LightFXBlend_Metal> lightFXBlend();
    std::shared_ptr<HSBCBlend_Metal> hsbcBlend();

    // Tool changes. A missing tune is said on the console and changes nothing.
    void applyLookupFilter(const img::ImagePtr& lookup, const TunePtr& tune);
    std::shared_ptr<LightFXBlend_Metal> applyLightFX(const img::ImagePtr& overlay, const TunePtr& tune);
    std::shared_ptr<HSBCBlend_Metal> makeAdjustPass(const TunePtr& tune);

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
    // -1 when no face-reshape pass is current; else 1 when the value restored belongs to the
    // feature and face on the slider, 0 when not.
    int faceReshapeUndoStep();
    int faceReshapeRedoStep();
    float storedSliderValue(int state, int face) const { return faceReshapeMemory.storedSliderValue(state, face); }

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
    bool strokeOnCurrentPass() const { return currentBlend && strokePass_.lock() == currentBlend; }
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
    std::shared_ptr<TextureDrawShader_Metal> textureShader_;
    std::shared_ptr<LineBrush_Metal> brushShader_;
    std::shared_ptr<LookupBlend_Metal> lookupBlend_;
    std::shared_ptr<LightFXBlend_Metal> lightFXBlend_;
    std::shared_ptr<HSBCBlend_Metal> hsbcBlend_;
    std::shared_ptr<PBUndoManager> pbUndoManager_;
    std::vector<std::function<void()>> pendingUndoStates_;
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;  // last: they go first
};

}  // namespace pellix
