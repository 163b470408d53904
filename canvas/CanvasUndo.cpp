// The canvas's stroke undo: when steps are registered, what the canvas does when one is undone
// or redone, and the update that keeps the editor's buttons and slider in line.
#include <algorithm>

#include "canvas/MetalCanvasView.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Uuid.hpp"

namespace pellix {

std::shared_ptr<PBUndoManager> MetalCanvasView::pbUndoManager() {
    if (!pbUndoManager_) {
        pbUndoManager_ = PBUndoManager::make(image);
        pbUndoManager_->textureShader = textureShader();
        pbUndoManager_->brushShader = brushShader();
        pbUndoManager_->delegate = this;
        pbUndoManager_->currentBlend = currentBlend;
    } else if (pbUndoManager_->brushShader.expired()) {
        pbUndoManager_->brushShader = brushShader();  // made once a picture was loaded
    }
    return pbUndoManager_;
}

void MetalCanvasView::registerUndoState(const img::ImagePtr& media) {
    // The step waits one turn of the main queue, after the change's GPU work was committed. Asking
    // whether there is something to undo, applying and undoing run it at once instead, so that a
    // change made in the same turn is never lost or undone out of order.
    pendingUndoStates_.push_back([this, media] {
        const std::string name = core::makeUuidString();
        auto manager = pbUndoManager();
        manager->keepTouchesRecordTrack(name, static_cast<unsigned long>(drawingMode()), true);
        auto state = std::make_shared<support::ZVObject>();
        if (media) state->updateValue(media, "media");
        manager->registerUndoAction(name, state);
        if (const auto* reshape = currentReshapePass()) recordReshapeStep(*reshape);
        updateUIState(*manager);
    });
    core::DispatchQueue::main().async([weak = std::weak_ptr(std::static_pointer_cast<MetalCanvasView>(shared_from_this()))] {
        if (auto self = weak.lock()) self->runPendingUndoStates();
    });
}

void MetalCanvasView::runPendingUndoStates() {
    auto pending = std::move(pendingUndoStates_);
    pendingUndoStates_.clear();
    for (auto& registration : pending) registration();
}

void MetalCanvasView::clearUndoHistory() {
    pendingUndoStates_.clear();
    reshapeSteps_.clear();
    reshapeStepsDone_ = 0;
    auto manager = pbUndoManager();
    manager->clearUndoRedo();
    manager->touches.clear();
}

namespace {
std::shared_ptr<support::ZVObject> undoInfo(UndoManagerProtocol& manager) {
    auto info = std::make_shared<support::ZVObject>();
    info->updateValue(manager.canUndo(), "canUndo");
    info->updateValue(manager.canRedo(), "canRedo");
    return info;
}

void postUndoInfo(const std::shared_ptr<support::ZVObject>& info) {
    core::NotificationCenter::defaultCenter().post(MetalCanvasView::MetalCanvasViewUndoRedoUpdateNotification, nullptr,
                                                   {{"info", std::static_pointer_cast<support::ZVObject>(info)}});
}
}  // namespace

void MetalCanvasView::postUndoRedoUpdate(bool notify, float intensity) {
    auto info = undoInfo(*pbUndoManager());
    info->updateValue(intensity, "intensity");
    if (notify) postUndoInfo(info);
}

void MetalCanvasView::updateUIState(UndoManagerProtocol& manager) { postUndoInfo(undoInfo(manager)); }

void MetalCanvasView::undoManagerUndoAction(PBUndoManager& manager, const std::optional<std::string>& action,
                                            const TiledPicturePtr&, double slider) {
    undoRedoCallback(manager, action, slider, StepKind::undo);
}

void MetalCanvasView::undoManagerRedoAction(PBUndoManager& manager, const std::optional<std::string>& action,
                                            const TiledPicturePtr&, double slider) {
    undoRedoCallback(manager, action, slider, StepKind::redo);
}

void MetalCanvasView::undoRedoCallback(PBUndoManager& manager, const std::optional<std::string>& action,
                                       double slider, StepKind kind) {
    if (auto* reshape = currentReshapePass()) {
        reshape->resetTouchList();
        if (kind == StepKind::undo && reshapeStepsDone_ > 0) --reshapeStepsDone_;
        else if (kind == StepKind::redo && reshapeStepsDone_ < reshapeSteps_.size()) ++reshapeStepsDone_;
        reshape->bakedBatches = reshapeStepsDone_ > 0 ? reshapeSteps_[reshapeStepsDone_ - 1] : std::vector<ReshapeBlend_Metal::Batch>{};
    }
    rebaseMakeupPass();
    const int restored = kind == StepKind::undo ? faceReshapeUndoStep() : faceReshapeRedoStep();
    const float shown = restored == 1    ? faceReshapeMemory.last().slider
                        : restored == -1 ? static_cast<float>(slider)
                                         : storedSliderValue(undoStateSelected, currentFaceIndex);
    auto info = undoInfo(manager);
    if (action) info->updateValue(*action, "action");
    info->updateValue(shown, "intensity");
    postUndoInfo(info);
}

StrokeUndoRestore MetalCanvasView::restoreStyle(const BaseBlend_Metal& pass) const {
    // Filter-fed passes blend by their own intensity, not through the brush's mask: only the
    // picture of the step shows (and applies) what it was.
    if (dynamic_cast<const FxlaneBlend_Metal*>(&pass)) return StrokeUndoRestore::picture;
    // Heal and smoothing clear their mask after each stroke: their strokes are stamped again.
    if (dynamic_cast<const InpaintBlend_Metal*>(&pass)) return StrokeUndoRestore::strokes;
    // So do the makeup passes, which draw their item and not through the mask.
    if (dynamic_cast<const ReshapeBlend_Metal*>(&pass) || dynamic_cast<const GlimoraBlendBase*>(&pass) || isMakeupPass(pass))
        return StrokeUndoRestore::picture;
    return StrokeUndoRestore::mask;
}

void MetalCanvasView::undo() {
    runPendingUndoStates();
    pbUndoManager()->undo();
}

void MetalCanvasView::redo() {
    runPendingUndoStates();
    pbUndoManager()->redo();
}

bool MetalCanvasView::hasChanges() {
    const auto delegate = canvasViewDelegate.lock();
    if (delegate && delegate->isAccessoriesLayerEnabled()) return true;
    runPendingUndoStates();
    return pbUndoManager()->canUndo();
}

}  // namespace pellix
