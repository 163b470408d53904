#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/SessionLog.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/UndoManager.hpp"
#include "platform/gpu/Drawable.hpp"
#include "platform/image/Image.hpp"
#include "render/BaseBlend_Metal.hpp"
#include "render/LineBrush_Metal.hpp"
#include "render/TextureDrawShader_Metal.hpp"
#include "render/TiledPicture.hpp"
#include "render/TouchRecord.hpp"
#include "render/UndoManagerProtocol.hpp"

namespace pellix {

class PBUndoManager;

// How a pass's picture comes back when one of its steps is undone or redone.
enum class StrokeUndoRestore {
    mask,     // the brush's textures come back and the pass draws through them again
    picture,  // the brush's textures come back and the step's picture is shown (reshape, face passes)
    strokes,  // the intensity comes back, the step's strokes are kept to be stamped again and the
              // step's picture is shown (heal and smoothing, which clear their mask after a stroke)
};

// What the stroke undo asks of the canvas.
class PBUndoManagerDelegate {
public:
    virtual ~PBUndoManagerDelegate() = default;
    // After the manager has put a step back: its action name, picture and brush intensity.
    virtual void undoManagerUndoAction(PBUndoManager& manager, const std::optional<std::string>& action,
                                       const TiledPicturePtr& snapshot, double slider) = 0;
    virtual void undoManagerRedoAction(PBUndoManager& manager, const std::optional<std::string>& action,
                                       const TiledPicturePtr& snapshot, double slider) = 0;
    // After every undo and redo, once the platform manager has finished it.
    virtual void updateUIState(UndoManagerProtocol& manager) {}
    virtual std::shared_ptr<gpu::Drawable> getDrawable() { return nullptr; }
    // A drawable for a frame that changes only `changing` of the one on screen: where the delegate
    // can, its texture already holds that frame elsewhere (see `gpu::Drawable::redrawArea`).
    virtual std::shared_ptr<gpu::Drawable> getDrawable(gpu::Region changing) { return getDrawable(); }
    // The texture last put on the screen: the canvas as it is now. Null before anything was shown.
    virtual gpu::TexturePtr currentSnapshotTexture() { return nullptr; }
    // How many frames have been put on the screen, when the delegate counts them: a screen known
    // at that count need not be read again.
    virtual std::optional<std::uint64_t> presentedFrames() const { return std::nullopt; }
    // Where the screen may differ now from what it showed at that frame count (the frames since
    // redrew only there); none when the delegate does not know.
    virtual std::optional<gpu::Region> screenChangedSince(std::uint64_t frame) const { return std::nullopt; }
    virtual StrokeUndoRestore restoreStyle(const BaseBlend_Metal& pass) const { return StrokeUndoRestore::mask; }
};

// The canvas's undo for work inside one tool: strokes and slider changes of the active pass, 20
// steps deep. Each step keeps the picture to return to, the brush's drawn intensity, its two mask
// textures and the stroke records; strokes are also recorded segment by segment so that they can
// be stamped again. Pictures are kept as tiles shared between steps, so the history grows with
// what each step changed. Main thread only; made through `make`.
//
// State keys: "media" (TiledPicture, or a picture), "intensity" (double), "brushMedia" and
// "brushTempMedia" (TiledPicture), "backlogs" (TouchRecordList).
class PBUndoManager : public UndoManagerProtocol, public std::enable_shared_from_this<PBUndoManager> {
public:
    static constexpr std::size_t levels = 20;

    static std::shared_ptr<PBUndoManager> make(img::ImagePtr picture);
    ~PBUndoManager() override;

    std::weak_ptr<BaseBlend_Metal> currentBlend;
    std::weak_ptr<TextureDrawShader_Metal> textureShader;
    std::weak_ptr<LineBrush_Metal> brushShader;
    PBUndoManagerDelegate* delegate = nullptr;  // not owned; the owner clears it
    std::vector<TouchPtr> touches;              // the stroke in progress
    TouchRecordList recordsBacklog;             // every recorded stroke, oldest first
    std::optional<TouchRecordList> undoRedoBacklog;
    core::UndoManager actionUndoManager{levels};
    img::ImagePtr image;
    TiledPicturePtr recordedSnapshot;
    double recordedSliderVal = 0.5;
    TiledPicturePtr recordedBrushSnapshot;
    TiledPicturePtr recordedBrushTempSnapshot;
    RenderingResources* metalSharedItem;

    const SessionLog& log() const { return log_; }
    // The first picture as a texture, made when first asked.
    gpu::TexturePtr originalTexture();

    core::UndoManager& manager() override { return actionUndoManager; }
    bool canUndo() const override { return actionUndoManager.canUndo(); }
    bool canRedo() const override { return actionUndoManager.canRedo(); }
    void undo() override;
    void redo() override;
    void clearUndoRedo() override;
    void registerUndoAction(const std::string& action, const support::ZVObjectPtr& state) override;
    void registerRedoAction(const std::string& action, const support::ZVObjectPtr& state) override;
    void undoChanges(const std::string& action, const support::ZVObjectPtr& state) override;
    void redoChanges(const std::string& action, const support::ZVObjectPtr& state) override;

    void setTexture(img::ImagePtr picture);
    // One segment of the stroke in progress: {"from": point, "to": point}.
    void record(const support::ZVObject::Info& segment);
    // The stroke in progress becomes a record under the action name (nothing without segments).
    // Records of steps that can be redone go first: a new step ends them.
    void keepTouchesRecordTrack(const std::string& action, unsigned long mode, bool clear);
    // Where the records of the steps that can be redone start, and how many they are: the newest
    // records whose actions are those of the redo steps. Records of steps that can still be undone
    // are never in it.
    std::pair<std::size_t, std::size_t> rangeForClearingUndoStroks() const;
    // Whether any record painted (rather than erased).
    bool hasTouchRecords() const;
    // The state before the change about to be made: the picture, the drawn intensity and the two
    // mask textures.
    void recordSnapshot();

    // Puts pictures into the brush's two textures, then gives it the intensity.
    void updateBrushState(const TiledPicturePtr& brushState, const TiledPicturePtr& tempState, double intensity);
    // The current pass through the brush mask, shown.
    void renderIntoDisplay();
    // The picture as the current pass's current and blended texture, shown; none redraws the pass.
    void renderIntoDisplay(const TiledPicturePtr& picture);
    void drawRecordedBrushStrokes();
    void drawRecordedBrushStrokes(const TouchRecordList& records);
    // Stamps one segment with the mode and brush size given, leaving the brush's own as they were.
    void renderLocationInfo(const Touch& touch, unsigned long mode, double brushSize);

private:
    explicit PBUndoManager(img::ImagePtr picture);
    void undoRedoDidChanged();
    // Undo and redo differ only in which name, registration and delegate call they use.
    void restoreStep(const std::string& action, const support::ZVObjectPtr& state, bool undoing);
    // The picture of `image`, captured once per picture.
    TiledPicturePtr imageSnapshot();
    // The canvas as now shown, captured like `like`.
    TiledPicturePtr screenSnapshot(const TiledPicture* like);
    std::shared_ptr<gpu::Drawable> drawable() const;

    SessionLog log_;
    gpu::TexturePtr originalTexture_;
    TiledPicturePtr imageSnapshot_;
    // The pictures captured last: the next capture shares their unchanged tiles.
    TiledPicturePtr latestScreen_, latestMask_, latestTemp_;
    std::optional<std::uint64_t> latestScreenFrame_;  // the frame `latestScreen_` shows
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;
};

}  // namespace pellix
