/*
 * Keeps the undo and redo steps of the canvas, along with the strokes behind them. Before a step,
 * `recordSnapshot` captures the screen and the brush's textures; `keepTouchesRecordTrack` then
 * files the touches as a record, and `registerUndoAction` stores both as the state to go back to.
 * Undo and redo meet in `restoreStep`, which captures the present canvas as the opposite step
 * before restoring the stored one. Captures are made like earlier pictures so that tiles can be
 * shared, and the latest screen is remembered with its frame count to avoid reading it again.
 */
#include "render/PBUndoManager.hpp"

#include <algorithm>

#include "platform/core/Console.hpp"
#include "platform/support/ZVObjectArray.hpp"

namespace pellix {
namespace {

// Where the brush's textures hold anything once these pictures are in them.
TileRegion occupiedBy(const TiledPicturePtr& mask, const TiledPicturePtr& temp, const LineBrush_Metal& brush) {
    TileRegion region(brush.brushDrawnTexture->width(), brush.brushDrawnTexture->height());
    // An absent picture adds no tiles, so two absent ones give an empty region.
    for (const auto& picture : {mask, temp})
        if (picture) region.add(picture->occupied());
    return region;
}

// A picture kept under the key: a tiled one, or a plain picture (made tiled here).
TiledPicturePtr pictureIn(const support::ZVObject& state, const std::string& key) {
    // The tiled form is looked for first; a plain picture is converted on each call, and a key
    // with neither gives null.
    if (const auto* tiled = state.value<TiledPicturePtr>(key)) return *tiled;
    if (const auto* picture = state.value<img::ImagePtr>(key)) return TiledPicture::capture(*picture);
    return nullptr;
}

// Accepts either floating type; a missing key or a value of another type reads as 0.
double numberIn(const support::ZVObject& state, const std::string& key) {
    if (const auto* v = state.value<double>(key)) return *v;
    if (const auto* v = state.value<float>(key)) return *v;
    return 0;
}

void putPicture(support::ZVObject& state, const std::string& key, const TiledPicturePtr& picture) {
    // An absent picture leaves the key out, so a reader finds nothing there rather than a null
    // picture.
    if (picture) state.updateValue(picture, key);
}

}  // namespace

std::shared_ptr<PBUndoManager> PBUndoManager::make(img::ImagePtr picture) {
    auto manager = std::shared_ptr<PBUndoManager>(new PBUndoManager(std::move(picture)));
    // The manager owns its observers, so a strong pointer captured in them would keep it alive for
    // good.
    const std::weak_ptr<PBUndoManager> weak = manager;
    const auto changed = [weak](const core::Notification& note) {
        auto self = weak.lock();
        // The centre is shared, so changes of other undo managers arrive here too and are told
        // apart by their sender.
        if (self && note.sender == &self->actionUndoManager) self->undoRedoDidChanged();
    };
    auto& center = core::NotificationCenter::defaultCenter();
    manager->observers_.push_back(center.addObserver(core::undoManagerDidUndoChangeNotification, changed));
    manager->observers_.push_back(center.addObserver(core::undoManagerDidRedoChangeNotification, changed));
    return manager;
}

PBUndoManager::PBUndoManager(img::ImagePtr picture)
    : image(std::move(picture)), metalSharedItem(&RenderingResources::shared()) {}

PBUndoManager::~PBUndoManager() {
    // The registered steps hold a bare `this`, so they are dropped before the object goes away.
    clearUndoRedo();
    observers_.clear();
    core::log("dealloc PBUndoManager");
}

// Made on first use and kept until `setTexture` brings another picture; null while there is no
// picture.
gpu::TexturePtr PBUndoManager::originalTexture() {
    if (!originalTexture_ && image) originalTexture_ = metalSharedItem->getTextureFrom(image);
    return originalTexture_;
}

void PBUndoManager::undo() {
    if (canUndo()) actionUndoManager.undo();
}

void PBUndoManager::redo() {
    if (canRedo()) actionUndoManager.redo();
}

void PBUndoManager::setTexture(img::ImagePtr picture) {
    image = std::move(picture);
    // Both caches were derived from the old picture and are made again on demand.
    originalTexture_.reset();
    imageSnapshot_.reset();
}

void PBUndoManager::record(const support::ZVObject::Info& segment) {
    touches.push_back(support::ZVObject::initWithInfo<Touch>(segment));
}

// Walks back from the newest record while its action name is among the redoable ones. With records
// A, B, C and only C redoable it returns {2, 1}; with nothing redoable the length is 0.
std::pair<std::size_t, std::size_t> PBUndoManager::rangeForClearingUndoStroks() const {
    const auto redoNames = actionUndoManager.redoActionNames();
    const auto redoable = [&](const TouchRecordPtr& record) {
        return std::find(redoNames.begin(), redoNames.end(), record->action()) != redoNames.end();
    };
    // Steps that can be redone are the newest ones, so their records are the last ones.
    std::size_t start = recordsBacklog.size();
    while (start > 0 && redoable(recordsBacklog[start - 1])) --start;
    return {start, recordsBacklog.size() - start};
}

void PBUndoManager::keepTouchesRecordTrack(const std::string& action, unsigned long mode, bool clear) {
    if (touches.empty()) return;
    // A new stroke after an undo replaces the undone ones. Their records go first, while they are
    // still last in the list, and the replay list left by the undo goes with them, so that drawing
    // falls back to the full backlog.
    if (canRedo()) {
        const auto [start, length] = rangeForClearingUndoStroks();
        if (start < recordsBacklog.size())
            recordsBacklog.erase(recordsBacklog.begin() + start, recordsBacklog.begin() + start + length);
        undoRedoBacklog.reset();
    }
    const auto brush = brushShader.lock();
    recordsBacklog.push_back(TouchRecord::make(action, touches, mode, brush ? brush->getBrushSize() : 0));
    if (clear) touches.clear();
}

// True once a stroke that adds paint is on record; erasing strokes alone do not count. The value
// compared is cast to the unsigned type in which modes are recorded.
bool PBUndoManager::hasTouchRecords() const {
    return !support::filterWithType(recordsBacklog, support::PredicateOperator::equalTo, "mode",
                                    std::any(static_cast<unsigned long>(BrushingModeBrushing)))
                .empty();
}

void PBUndoManager::clearUndoRedo() {
    actionUndoManager.removeAllActions();
    recordsBacklog.clear();
    recordedSnapshot.reset();
    recordedBrushSnapshot.reset();
    recordedBrushTempSnapshot.reset();
    recordedSliderVal = 0.5;
    undoRedoBacklog.reset();
    // Without these the next captures have no earlier screen or mask to be like. The snapshot of
    // the picture stays, since the picture itself has not changed.
    latestScreen_.reset();
    latestScreenFrame_.reset();
    latestMask_.reset();
    latestTemp_.reset();
}

TiledPicturePtr PBUndoManager::imageSnapshot() {
    if (!imageSnapshot_ && image) imageSnapshot_ = TiledPicture::capture(image);
    return imageSnapshot_;
}

TiledPicturePtr PBUndoManager::screenSnapshot(const TiledPicture* like) {
    const auto texture = delegate ? delegate->currentSnapshotTexture() : nullptr;
    if (!texture) return nullptr;
    const auto frame = delegate->presentedFrames();
    if (frame && frame == latestScreenFrame_ && latestScreen_) return latestScreen_;  // still on the screen
    // Like the screen captured last, only what the frames since redrew is read.
    const auto changed = like && like == latestScreen_.get() && latestScreenFrame_ && frame
                             ? delegate->screenChangedSince(*latestScreenFrame_)
                             : std::nullopt;
    // Draws are committed without waiting, so the queue must be flushed before the pixels are
    // read, or the capture could miss the latest ones.
    metalSharedItem->flushCommandQueue();
    latestScreen_ = TiledPicture::capture(*texture, like, nullptr, changed);
    latestScreenFrame_ = frame;
    return latestScreen_;
}

// Call this before the step changes the canvas: what is recorded here is what undoing the step
// brings back.
void PBUndoManager::recordSnapshot() {
    // The screen is captured like the last screen captured, or like the picture at first.
    const auto like = latestScreen_ ? latestScreen_ : imageSnapshot();
    // With nothing to undo, the starting picture stands for the screen; it also steps in when no
    // screen texture can be had.
    TiledPicturePtr screen = canUndo() ? screenSnapshot(like.get()) : nullptr;
    recordedSnapshot = screen ? screen : imageSnapshot();
    const auto brush = brushShader.lock();
    recordedSliderVal = brush ? brush->getBrushDrawnTextureIntensity() : 0;
    if (!brush) {
        recordedBrushSnapshot.reset();
        recordedBrushTempSnapshot.reset();
        return;
    }
    metalSharedItem->flushCommandQueue();
    const TileRegion& written = brush->writtenRegion();
    // Each capture is made like the previous one and limited to the written tiles, outside which
    // the brush guarantees empty textures.
    recordedBrushSnapshot = latestMask_ = TiledPicture::capture(*brush->brushDrawnTexture, latestMask_.get(), &written);
    recordedBrushTempSnapshot = latestTemp_ = TiledPicture::capture(*brush->brushDrawnTexTemp, latestTemp_.get(), &written);
}

void PBUndoManager::registerUndoAction(const std::string& action, const support::ZVObjectPtr& given) {
    const auto state = given ? given : std::make_shared<support::ZVObject>();
    // A state that already has its media was filled by `restoreStep` and is kept as it is; a fresh
    // step takes everything from the last `recordSnapshot` and the present backlog.
    if (!state->valueForKey("media").has_value()) {
        putPicture(*state, "media", recordedSnapshot);
        state->updateValue(recordedSliderVal, "intensity");
        if (recordedBrushSnapshot && recordedBrushTempSnapshot) {
            state->updateValue(recordedBrushSnapshot, "brushMedia");
            state->updateValue(recordedBrushTempSnapshot, "brushTempMedia");
        }
        state->updateValue(recordsBacklog, "backlogs");
    }
    actionUndoManager.registerUndo([this, action, state] { undoChanges(action, state); });
    actionUndoManager.setActionName(action);
}

void PBUndoManager::registerRedoAction(const std::string& action, const support::ZVObjectPtr& state) {
    // Also goes through `registerUndo`: this runs inside an undo, when the undo manager takes a
    // new registration as the redo step.
    actionUndoManager.registerUndo([this, action, state] { redoChanges(action, state); });
    actionUndoManager.setActionName(action);
}

void PBUndoManager::undoChanges(const std::string& action, const support::ZVObjectPtr& state) {
    restoreStep(action, state, true);
}

void PBUndoManager::redoChanges(const std::string& action, const support::ZVObjectPtr& state) {
    restoreStep(action, state, false);
}

// The order matters: read the stored state, capture and register the opposite step, restore, and
// tell the delegate last. Restoring any earlier would put the old canvas into the opposite step as
// well.
void PBUndoManager::restoreStep(const std::string& action, const support::ZVObjectPtr& state, bool undoing) {
    if (!state) return;
    log_.startSession();
    const std::string name = undoing ? actionUndoManager.undoActionName() : actionUndoManager.redoActionName();
    const auto media = pictureIn(*state, "media");
    const double intensity = numberIn(*state, "intensity");
    const auto brushMedia = pictureIn(*state, "brushMedia");
    const auto brushTempMedia = pictureIn(*state, "brushTempMedia");
    const auto* backlogs = state->value<TouchRecordList>("backlogs");
    const auto brush = brushShader.lock();

    // The opposite step: the canvas as it is now, captured like the state it goes back to.
    auto opposite = std::make_shared<support::ZVObject>();
    putPicture(*opposite, "media", screenSnapshot(media.get()));
    opposite->updateValue(brush ? double(brush->getBrushDrawnTextureIntensity()) : 0.0, "intensity");
    TiledPicturePtr maskNow, tempNow;
    if (brush) {
        metalSharedItem->flushCommandQueue();
        const TileRegion& written = brush->writtenRegion();
        // Captured like the picture about to be restored, so that the two can share tiles and the
        // restore below can skip those.
        maskNow = latestMask_ = TiledPicture::capture(*brush->brushDrawnTexture, brushMedia.get(), &written);
        tempNow = latestTemp_ = TiledPicture::capture(*brush->brushDrawnTexTemp, brushTempMedia.get(), &written);
        opposite->updateValue(maskNow, "brushMedia");
        opposite->updateValue(tempNow, "brushTempMedia");
    }
    // The list is passed on unshortened, so the opposite step starts from the same records.
    if (backlogs) opposite->updateValue(*backlogs, "backlogs");
    if (undoing) registerRedoAction(name, opposite);
    else registerUndoAction(name, opposite);

    const auto pass = currentBlend.lock();
    // Without a pass or a delegate to choose, the step is restored through the mask.
    const auto style = pass && delegate ? delegate->restoreStyle(*pass) : StrokeUndoRestore::mask;
    const auto restoreBrush = [&] {
        if (!brush || !brushMedia) return;
        brushMedia->restore(brush->brushDrawnTexture, maskNow);
        if (brushTempMedia) brushTempMedia->restore(brush->brushDrawnTexTemp, tempNow);
        // Must come before the intensity is set: that call applies the gathering over the written
        // region, which has to cover the restored tiles by then.
        brush->texturesWritten(occupiedBy(brushMedia, brushTempMedia, *brush));
        brush->setBrushDrawnTextureIntensity(static_cast<float>(intensity));
    };
    switch (style) {
    case StrokeUndoRestore::strokes:
        // This style leaves the mask pictures alone; the strokes to keep are put aside for
        // `drawRecordedBrushStrokes` to stamp again.
        if (brush) brush->setBrushDrawnTextureIntensity(static_cast<float>(intensity));
        if (backlogs) {
            TouchRecordList kept = *backlogs;
            // The stored list ends with the step's own stroke, so its record must be filed before
            // the step is registered. With records A and B, undoing B keeps A, and redoing it
            // keeps both.
            if (undoing && !kept.empty()) kept.pop_back();
            undoRedoBacklog = std::move(kept);
        }
        renderIntoDisplay(media);
        break;
    case StrokeUndoRestore::picture:
        restoreBrush();
        renderIntoDisplay(media);
        break;
    case StrokeUndoRestore::mask:
        // No picture is put back in this style: the pass draws its effect again through the
        // restored mask.
        restoreBrush();
        renderIntoDisplay();
        break;
    }

    const std::optional<std::string> named = name.empty() ? std::nullopt : std::optional(name);
    if (delegate) {
        if (undoing) delegate->undoManagerUndoAction(*this, named, media, intensity);
        else delegate->undoManagerRedoAction(*this, named, media, intensity);
    }
    log_.printLog(action + (undoing ? "(undoChanges:state:)" : "(redoChanges:state:)"));
}

void PBUndoManager::updateBrushState(const TiledPicturePtr& brushState, const TiledPicturePtr& tempState,
                                     double intensity) {
    const auto brush = brushShader.lock();
    if (!brush) return;
    if (brushState) brushState->restore(brush->brushDrawnTexture);
    if (tempState) tempState->restore(brush->brushDrawnTexTemp);
    // Same order as in `restoreStep`: the written region first, then the intensity that is applied
    // over it.
    brush->texturesWritten(occupiedBy(brushState, tempState, *brush));
    brush->setBrushDrawnTextureIntensity(static_cast<float>(intensity));
}

std::shared_ptr<gpu::Drawable> PBUndoManager::drawable() const { return delegate ? delegate->getDrawable() : nullptr; }

void PBUndoManager::renderIntoDisplay() {
    const auto pass = currentBlend.lock();
    if (!pass) return;
    const auto brush = brushShader.lock();
    // The pass draws even when there is no screen or drawer to show it, so its blended texture is
    // up to date either way.
    pass->drawWithTexture(pass->currentTexture(), brush ? brush->brushDrawnTexture : nullptr);
    const auto shader = textureShader.lock();
    if (const auto screen = drawable(); shader && screen) shader->drawWithTexture(pass->blenedTexture(), screen->texture(), screen);
}

void PBUndoManager::renderIntoDisplay(const TiledPicturePtr& picture) {
    if (!picture) return renderIntoDisplay();
    // The picture becomes the pass's current and blended texture and the frame on the screen,
    // written once into all of them. When the screen still shows a picture kept here, the next
    // frame starts as that one and only the tiles the two do not share are written into it.
    const bool shownKept = latestScreen_ && delegate && latestScreenFrame_ && delegate->presentedFrames() == latestScreenFrame_;
    const auto changing = shownKept ? picture->regionNotIn(*latestScreen_) : std::nullopt;
    // On a 1000 × 800 picture, a difference of 200 × 100 makes the frame partial; one as large as
    // the picture is drawn whole.
    const bool partial = changing && (changing->width < picture->width() || changing->height < picture->height());
    const auto screen = !delegate ? nullptr : partial ? delegate->getDrawable(*changing) : delegate->getDrawable();
    const gpu::Region area = screen ? screen->redrawArea().clippedTo(picture->width(), picture->height()) : gpu::Region{};
    // The drawable may have to redraw more than was asked for. If its area covers the whole
    // picture, nothing of the old frame can be relied on and the screen is written in full like
    // the other targets.
    const bool keeps = partial && screen && (area.width < picture->width() || area.height < picture->height());
    const auto pass = currentBlend.lock();
    std::vector<gpu::TexturePtr> targets;
    if (pass) targets = {pass->currentTexture(), pass->blenedTexture()};
    if (screen && !keeps) targets.push_back(screen->texture());
    picture->restore(targets);
    // The pass's textures received the whole picture above; the frame still shows the latest
    // screen and receives just the tiles that differ from it.
    if (keeps) picture->restore(screen->texture(), latestScreen_);
    if (!screen) return;
    auto buffer = metalSharedItem->commandQueue->commandBuffer();
    buffer->label = "renderIntoDisplay CommandBuffer";
    buffer->presentDrawable(screen);
    buffer->commit();
    latestScreen_ = picture;
    // Read after the commit, so that it stands for the frame just presented. While the count stays
    // the same, `screenSnapshot` returns this picture without reading the screen.
    latestScreenFrame_ = delegate->presentedFrames();
}

// After a step restored by strokes the list put aside is drawn; otherwise the full backlog.
void PBUndoManager::drawRecordedBrushStrokes() { drawRecordedBrushStrokes(undoRedoBacklog ? *undoRedoBacklog : recordsBacklog); }

void PBUndoManager::drawRecordedBrushStrokes(const TouchRecordList& records) {
    if (records.empty()) return;
    const auto brush = brushShader.lock();
    if (!brush) return;
    log_.startSession();
    // The replay starts from empty textures and runs from the oldest record on, because an erasing
    // stroke acts on the dabs stamped before it.
    brush->clearTextures();
    for (const auto& record : records)
        for (const auto& touch : record->touches()) renderLocationInfo(*touch, record->mode(), record->brushSize());
    log_.printLog("(drawRecordedBrushStrokes:)");
}

// Borrows the brush for one segment with the record's mode and size, then gives both back. The
// intensity and the line blend mode are the brush's present ones, not those of the time of
// recording.
void PBUndoManager::renderLocationInfo(const Touch& touch, unsigned long mode, double brushSize) {
    const auto brush = brushShader.lock();
    if (!brush) return;
    const auto mode0 = brush->brushMode;
    const float size0 = brush->getBrushSize();
    brush->setBrushingMode(static_cast<BrushingMode>(mode));
    brush->setBrushScale(static_cast<float>(brushSize));
    brush->renderLineFromPoint(Point(touch.from()), Point(touch.to()));
    // Assigned directly because the earlier mode may be unset, which `setBrushingMode` cannot
    // express.
    brush->brushMode = mode0;
    // `getBrushSize` reports twice the stored size and `setBrushScale` halves it, so a stored 37
    // goes out as 74 and comes back as 37.
    brush->setBrushScale(size0);
}

void PBUndoManager::undoRedoDidChanged() {
    if (delegate) delegate->updateUIState(*this);
}

}  // namespace pellix
