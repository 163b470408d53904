// The editing screen's answers to the menu, the mask editor, the project undo and the artwork
// browser: every menu event becomes calls on the canvas container, the current face's masks and
// the undo managers.
#include <cstring>
#include <variant>

#include "app/MakeupEditingViewController.hpp"
#include "app/SingleTutorialViewController.hpp"
#include "app/VQTutorialRouter.hpp"
#include "canvas/FaceGeometry.hpp"
#include "content/Filter.hpp"
#include "content/LightFX.hpp"
#include "effects/EyelashBlend_Metal.hpp"
#include "foundation/AppStoryboard.hpp"
#include "foundation/LoadingHud.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Application.hpp"
#include "services/EventTracker.hpp"

namespace pellix {

namespace {

// Whether two pictures hold the same pixels.
bool samePixels(const img::ImagePtr& a, const img::ImagePtr& b) {
    // Two null pictures count as the same, while one null and one real picture differ. The shared
    // pointer also spares the comparison of the pixels.
    if (a == b) return true;
    if (!a || !b) return false;
    const img::Bitmap x = a->uprightBitmap(), y = b->uprightBitmap();
    if (x.width() != y.width() || x.height() != y.height()) return false;
    // Rows are compared one at a time over their pixels only, four bytes each: 400 bytes for a
    // picture 100 wide. Bytes that may pad a row's end never make two pictures differ.
    const std::size_t rowBytes = static_cast<std::size_t>(x.width()) * 4;
    for (int row = 0; row < x.height(); ++row)
        if (std::memcmp(x.row(row), y.row(row), rowBytes) != 0) return false;
    return true;
}

std::string toolName(Tool tool) { return std::string(tool.rawValue()); }

// The makeup tools whose passes belong to the face they were opened on.
bool makeupOfOneFace(Tool tool) { return tool == Tool::Lip || tool == Tool::Hair || tool == Tool::Eye; }

bool isEyelashPass(const MetalCanvasView& canvas) {
    // The cast gives null both for another kind of pass and for no pass at all, so callers need no
    // check of their own.
    return dynamic_cast<const EyelashBlend_Metal*>(canvas.currentBlend.get()) != nullptr;
}

// Where a project step that warped the faces keeps their geometry, which its picture goes with.
constexpr const char* kFaceGeometryKey = "faceGeometry";

// A step without geometry gets no entry under the key. That absence is what tells showProjectStep
// later to leave the faces where they are.
ProjectUndoStatePtr projectStep(const std::string& action, const img::ImagePtr& picture,
                                const std::shared_ptr<const FaceGeometry>& faces) {
    auto state = ProjectUndoManager::stateOf(action, picture);
    if (faces) state->updateValue(faces, kFaceGeometryKey);
    return state;
}

std::shared_ptr<const FaceGeometry> facesOf(const ProjectUndoState& state) {
    const auto* faces = state.value<std::shared_ptr<const FaceGeometry>>(kFaceGeometryKey);
    return faces ? *faces : nullptr;
}

}  // namespace

void MakeupEditingViewController::alert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertController>(title, message, ui::AlertControllerStyle::alert);
    alert->addAction({"OK", ui::AlertActionStyle::defaultStyle, {}});
    alert->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    present(alert, true);
}

// Hands the undo and redo buttons back to the project's history, after a tool whose own strokes
// they followed.
void MakeupEditingViewController::followProjectUndo() { menuBar->updateUndoRedoButtons(&projectUndoManager()); }

// ---- 1. Feature switch and the face check ----

bool MakeupEditingViewController::menuBarShouldSelect(FeatureIndex feature) {
    // Choosing the feature that is already selected leaves the running tools alone.
    if (feature != menuBar->prevSelectedFeature()) canvasView->canvas().deactivateTools();
    if (feature == FeatureIndex::Glimora || feature == FeatureIndex::Makeup) return checkFaces();
    // The swap button must be read before the next line hides it. The flag remembers that it was
    // showing when the accessories were opened, and finishTool brings it back.
    isGlimoraSelectedPreviously = !btnSwapFaces->isHidden() && feature == FeatureIndex::Accessories;
    btnSwapFaces->setHidden(true);
    if (feature == FeatureIndex::Face || feature == FeatureIndex::Adjust) canvasView->fitToScreen(true);
    return true;
}

// Answers whether the menu may go on. With several faces it says yes while the picker is still
// being shown, so currentFaceIndex may not yet be the face the user will pick.
bool MakeupEditingViewController::checkFaces() {
    const int faces = canvasView->canvas().faceCount();
    if (faces == 0) {
        showNoFaceAlert();
        return false;
    }
    if (faces > 1) {
        showFacePicker();
        return true;
    }
    selectSingleFace();
    return true;
}

std::shared_ptr<ui::AlertController> MakeupEditingViewController::noFaceAlert() {
    auto alert = std::make_shared<ui::AlertController>(noFaceDetectedTitle, "", ui::AlertControllerStyle::alert);
    alert->addAction({"OK", ui::AlertActionStyle::defaultStyle, {}});
    alert->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    return alert;
}

void MakeupEditingViewController::showNoFaceAlert() {
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    // Both ways of showing the alert end here: a teeth whitening waiting for a face is dropped,
    // and the menu goes to a feature that needs no face check.
    const auto fallBack = [weak] {
        const auto screen = weak.lock();
        if (!screen) return;
        screen->pendingTeethWhiteAction = false;
        screen->menuBar->selectFeature(FeatureIndex::Face);
    };
    if (view().window()) {
        present(noFaceAlert(), true, fallBack);
    } else {
        // The route's tool, checked while the screen is built: the menu falls back at once, and
        // the alert says why as soon as the screen is shown.
        noFaceAlertOnAppear_ = true;
        // Queued rather than called, because checkFaces has yet to return its refusal to the menu
        // that is asking.
        core::DispatchQueue::main().async(fallBack);
    }
}

void MakeupEditingViewController::selectSingleFace() {
    canvasView->selectFace(0, false);
    // Set before the waiting tool is opened, since buildMask takes the face from this index.
    currentFaceIndex = 0;
    openPendingTeethWhitening();
}

// ---- 2. Tool choice and the automatic retouch ----

void MakeupEditingViewController::menuBarDidSelect(Tool tool) { chooseTool(tool); }

// Brings the canvas to one common state, centred and without panning, and lets each case switch on
// what its tool needs. A tool not named in the switch keeps that state and gets its pass later.
void MakeupEditingViewController::chooseTool(Tool tool) {
    GLCanvasContainerView& canvas = *canvasView;
    canvas.setPanEnabled(false);
    canvas.centerContent();
    // LensBlur and HSBC take tunes[0] below, so the list for these two must hold at least one
    // tune.
    const TuneList tunes = editorTunes(tool);
    switch (tool) {
        case Tool::Filters:
            canvas.setPanEnabled(true);
            canvas.fitToScreen(true);
            break;
        case Tool::Retouch:
            if (const auto project = activeMakeupProject(); project && project->hasRetouchApplied())
                isRetouchSelectedPreviously = true;
            // The loading display appears only for the first retouch of this screen, and not for a
            // project that already has one. Later toggles go without it.
            if (!isRetouchSelectedPreviously) {
                LoadingHud::sharedEXT()->showEXTWithText(processingText, true, false);
                isRetouchSelectedPreviously = true;
            }
            // Choosing Retouch is itself the action: it toggles the retouch after a delay, with no
            // done button involved.
            scheduleRetouchToggle();
            break;
        case Tool::Smooth:
        case Tool::Smoother:
            canvas.activateSmooth(tool == Tool::Smooth ? 0 : 1);
            break;
        case Tool::Heal: canvas.activateHeal(); break;
        case Tool::Reshape: canvas.activateReshape(); break;
        case Tool::Tavro_Eye:
        case Tool::Tavro_Nose:
        case Tool::Tavro_Face:
        case Tool::Tavro_Lip:
            canvas.setPanEnabled(true);
            canvas.zoomToCurrentFace();
            break;
        case Tool::LensBlur:
            canvas.fitToScreen(true);
            canvas.activateLensBlur(tunes[0]);
            // The picture itself takes no touches while this tool is open, as with LightFX.
            // finishTool switches them on again whether the tool is applied or cancelled.
            canvas.canvas().setUserInteractionEnabled(false);
            break;
        case Tool::HSBC:
            canvas.setPanEnabled(true);
            canvas.fitToScreen(true);
            canvas.activateAdjust(tunes[0]);
            break;
        case Tool::LightFX:
            canvas.fitToScreen(true);
            canvas.canvas().setUserInteractionEnabled(false);
            break;
        default: break;  // the masks and passes come with the item and mask calls
    }
    // Runs after the switch, so the touch routing has the last word over whatever activating the
    // tool set.
    routeTouches(tool);
    menuBar->setTunes(tunes);
}

// Decides together who gets the touches and which history the undo buttons show. Changing one
// without the other would leave buttons that don't match the strokes being drawn.
void MakeupEditingViewController::routeTouches(Tool tool) {
    switch (touchRoutingFor(tool)) {
        case ToolTouchRouting::noStrokes:
            menuBar->updateUndoRedoButtons(std::nullopt);
            canvasView->setShouldControlTouch(false);
            break;
        case ToolTouchRouting::accessoriesLayer:
            menuBar->updateUndoRedoButtons(std::nullopt);
            canvasView->setShouldControlTouch(true);
            canvasView->attachAccessories();
            break;
        case ToolTouchRouting::canvasStrokes:
            // The buttons follow the canvas's own strokes here, which is also where menuBarDidUndo
            // and menuBarDidRedo send these tools.
            menuBar->updateUndoRedoButtons(&canvasView->canvasUndoManager());
            canvasView->setShouldControlTouch(true);
            break;
    }
}

void MakeupEditingViewController::scheduleRetouchToggle() {
    // Held weakly, so a screen closed during the delay is let go and nothing is toggled.
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    core::DispatchQueue::main().asyncAfter(retouchDelaySeconds, [weak] {
        if (const auto screen = weak.lock()) screen->toggleRetouch();
    });
}

// Applies the automatic retouch, or removes it when the project has it; one project undo step
// each, holding the picture as it was before. A retouch the canvas could not make is said as such.
void MakeupEditingViewController::toggleRetouch() {
    // Needs exactly one matching end call on each way out. retouchToggled makes it for no project,
    // a removal and an answered retouch; the callback makes it itself when the screen is gone. A
    // missed one would leave the whole application deaf to touches.
    ui::Application::shared().beginIgnoringInteractionEvents();
    const auto project = activeMakeupProject();
    if (!project) return retouchToggled(false, nullptr, nullptr);
    const bool removing = project->hasRetouchApplied();
    // Taken before the canvas changes, because this is the picture that undoing the retouch shows
    // again.
    const img::ImagePtr before = canvasView->currentImage();
    if (removing) return retouchToggled(true, before, canvasView->removeAutoRetouch());
    // The skin mask is made off the main queue the first time: the answer comes later.
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    canvasView->applyAutoRetouch([weak, before](const img::ImagePtr& retouched) {
        if (const auto screen = weak.lock()) screen->retouchToggled(false, before, retouched);
        else ui::Application::shared().endIgnoringInteractionEvents();
    });
}

// The common end of each toggle, failed ones included. `removing` is the direction that was tried;
// a null picture means that it did not work, and then neither the project nor its undo history is
// touched.
void MakeupEditingViewController::retouchToggled(bool removing, const img::ImagePtr& before,
                                                 const img::ImagePtr& retouched) {
    const auto project = activeMakeupProject();
    const bool nothingHappened = !project || !retouched;
    if (!nothingHappened) {
        project->updateRetouchApplied(!removing);
        projectUndoManager().registerUndoAction(ProjectUndoManager::actionName(toolName(Tool::Retouch)), before);
        // Has to be set before keepAppliedStep below, which saves the picture it finds in
        // compareImageRef.
        canvasView->compareImageRef = retouched;
        canvasView->updateImage(retouched, std::nullopt);
        menuBar->showMessage(removing ? "Retouch Discarded" : "Retouch Applied");
        menuBar->markRetouchApplied(!removing);
        keepAppliedStep();
    }
    ui::Application::shared().endIgnoringInteractionEvents();
    canvasView->setBounces(true);
    canvasView->setPanEnabled(true);
    if (nothingHappened) {
        menuBar->showMessage("Retouch Failed");
        // The menu's mark returns to what the project says. After a failed first retouch that is
        // unmarked; after a failed removal it is still marked.
        menuBar->markRetouchApplied(project && project->hasRetouchApplied());
    }
    followProjectUndo();
    canvasView->setShouldControlTouch(false);
    LoadingHud::sharedEXT()->hideEXTWithAnimated(true);
    canvasView->showProgressViews();
    canvasView->animateProgressViews();
}

// ---- 3. Sub-tools ----

void MakeupEditingViewController::editingToolViewDidSelect(const ToolItem::Ptr& subTool, Tool parent) {
    // An entry without a type carries no action and is ignored.
    if (!subTool || !subTool->type) return;
    const Tool sub = *subTool->type;
    GLCanvasContainerView& canvas = *canvasView;
    // The tune is asked for only by the cases that adjust something, so entries such as restore,
    // delete or the eraser may come without one. For the others a missing tune is a programming
    // error and ends in core::fatal.
    const auto firstTune = [&]() -> const TunePtr& {
        if (subTool->tunes.empty() || !subTool->tunes.front())
            core::fatal("editingToolView(didSelect:) needs the sub-tool's first tune: " + toolName(sub));
        return subTool->tunes.front();
    };
    switch (parent) {
        case Tool::Reshape:
            if (sub == Tool::Restore) canvas.resetReshape();
            else if (sub == Tool::Refine) canvas.activateRefine();
            else if (sub == Tool::Reshape) canvas.activateReshape();
            return;
        case Tool::Accessories:
            if (canvas.shouldActivateAccessoriesViewController()) {
                // Marks the browser as opened without being asked for: if it is dismissed with
                // nothing picked, actionBeforeDismiss cancels the accessories tool as well.
                boolShouldHideAccessoriesPanel = true;
                presentArtworkBrowser();
            }
            switch (sub) {
                case Tool::Accessories_add:
                    // Opened by the user's own choice, so dismissing the browser keeps the
                    // accessories panel open.
                    boolShouldHideAccessoriesPanel = false;
                    presentArtworkBrowser();
                    break;
                case Tool::Accessories_delete:
                    canvas.deleteAccessories();
                    if (canvas.shouldAutoScrollAccessories())
                        if (const auto toolView = menuBar->toolView(Tool::Accessories))
                            toolView->toolBar()->scrollToItem({0, 0}, ui::scrollPositionCenteredHorizontally, true);
                    break;
                case Tool::Accessories_size: canvas.activateAccessoriesSize(); break;
                case Tool::Accessories_reshape: canvas.activateAccessoriesReshape(); break;
                case Tool::Accessories_erase: canvas.activateAccessoriesErase(); break;
                case Tool::Accessories_restore: canvas.activateAccessoriesRestore(); break;
                default: break;
            }
            return;
        case Tool::HSBC: canvas.updateAdjust(firstTune()); return;
        case Tool::Tavro_Face:
            // A sub-tool that is neither smile nor width is treated as jaw. The eye and lip cases
            // below have such a last choice too, so a new sub-tool added there needs its own
            // branch.
            canvas.activateFaceBlend(sub == Tool::FACE_Smile  ? FaceBlendFeature::smile
                                     : sub == Tool::FACE_Width ? FaceBlendFeature::width
                                                               : FaceBlendFeature::jaw,
                                     firstTune());
            return;
        case Tool::Tavro_Eye:
            canvas.activateEyesBlend(sub == Tool::EYES_Size     ? EyesBlendFeature::size
                                     : sub == Tool::EYES_Width  ? EyesBlendFeature::width
                                     : sub == Tool::EYES_Height ? EyesBlendFeature::height
                                                                : EyesBlendFeature::distance,
                                     firstTune());
            return;
        case Tool::Tavro_Nose:
            // Unlike the other face parts, a sub-tool not listed here does nothing.
            if (sub == Tool::NOSE_Size) canvas.activateNoseBlend(NoseBlendFeature::size, firstTune());
            else if (sub == Tool::NOSE_Width) canvas.activateNoseBlend(NoseBlendFeature::width, firstTune());
            else if (sub == Tool::NOSE_Lift) canvas.activateNoseBlend(NoseBlendFeature::lift, firstTune());
            else if (sub == Tool::NOSE_Tip) canvas.activateNoseBlend(NoseBlendFeature::tip, firstTune());
            return;
        case Tool::Tavro_Lip:
            canvas.activateLipBlend(sub == Tool::LIPS_Size     ? LipBlendFeature::size
                                    : sub == Tool::LIPS_Height ? LipBlendFeature::height
                                                               : LipBlendFeature::width,
                                    firstTune());
            return;
        default:
            // Any entry but the eraser switches erasing off, so choosing a brush after the eraser
            // draws again.
            canvas.setEraseMode(sub == Tool::Eraser);
            canvas.showRecordedStrokes();
            return;
    }
}

// ---- 4. and 5. Done and cancel ----

void MakeupEditingViewController::menuBarDidApply(Tool activeTool) { finishTool(true, activeTool); }

void MakeupEditingViewController::menuBarDidCancel(Tool activeTool) { finishTool(false, activeTool); }

// Closes a tool for both done and cancel. What undo needs is read first, then the passes are
// ended, then the canvas commits or discards, and only then can the result be compared and
// registered as a step. The rest returns the screen to its state without a tool.
void MakeupEditingViewController::finishTool(bool apply, Tool tool) {
    faceLooks_.endTool();
    GLCanvasContainerView& canvas = *canvasView;
    canvas.setShouldControlTouch(false);
    // The picture as of the last applied step, and where the faces are on it: what undoing this
    // tool must bring back.
    const img::ImagePtr before = apply ? appliedPicture() : nullptr;
    // Both are read before the commit. registerAppliedStep compares the earlier picture with
    // compareImageRef, and one read afterwards would already be the result, so no tool would ever
    // count as having changed anything.
    const auto facesBefore = apply ? canvas.canvas().faceGeometry() : nullptr;
    const std::string action = ProjectUndoManager::actionName(toolName(menuBar->activeTool()));
    // The lens blur's circle and sliders change the picture without a stroke step, and the canvas
    // applies a pass only with one: give it one, so the blur shown is the blur applied.
    if (apply && canvas.lensblurController && !canvas.hasChanges()) canvas.canvas().registerUndoState();
    canvas.setBounces(true);
    // The three passes are told the outcome before the canvas commits or discards, so that it acts
    // on their final state.
    canvas.deactivateLensBlur(apply);
    canvas.deactivateAdjust(apply);
    canvas.deactivateLightFX(apply);
    if (apply)
        canvas.commitChanges(true);
    else
        canvas.discardChanges();
    canvas.setPanEnabled(true);
    // Cancelling stops at the first operand and registers nothing. A tool that was applied without
    // changing a pixel sends no event either.
    if (apply && registerAppliedStep(action, before, facesBefore))
        EventTracker::tagEvent("Feature used", {{"screen name", "edit"}, {"tool name", toolName(tool)}});
    followProjectUndo();
    // The zoom is left alone while the swap button shows, as it does when working on one of
    // several faces. This is tested before the next line may show the button again.
    if (btnSwapFaces->isHidden()) canvas.fitToScreen(true);
    if (isGlimoraSelectedPreviously) btnSwapFaces->setHidden(false);
    canvas.canvas().setUserInteractionEnabled(true);
    canvas.detachAccessories();
}

img::ImagePtr MakeupEditingViewController::appliedPicture() const {
    // Until a first step sets compareImageRef, the canvas's own picture stands for the last
    // applied one.
    return canvasView->compareImageRef ? canvasView->compareImageRef : canvasView->currentImage();
}

// The applied picture itself tells whether a tool changed anything: its steps may have been undone
// or reset down to nothing, and some changes (the lens blur's focus circle) leave no stroke step.
bool MakeupEditingViewController::registerAppliedStep(const std::string& action, const img::ImagePtr& before,
                                                      const std::shared_ptr<const FaceGeometry>& facesBefore) {
    // Returning here also spares a save. For example, three strokes that were all undone before
    // done leave equal pixels, so the history gets no step that would seem to do nothing.
    if (samePixels(before, canvasView->compareImageRef)) return false;
    // Only a step that warped the faces keeps their geometry: the others leave it as it was.
    const bool warped = facesBefore && canvasView->canvas().warpedSince(*facesBefore);
    projectUndoManager().registerUndoAction(action, projectStep(action, before, warped ? facesBefore : nullptr));
    // Must come after the commit, as the picture saved is the one in compareImageRef. A save still
    // running is not overlapped: keepAppliedStep notes the request and repeats it afterwards.
    keepAppliedStep();
    return true;
}

// ---- 6. to 12. Undo, compare and the sliders ----

void MakeupEditingViewController::menuBarDidUndo(Tool activeTool) {
    // Retouch is registered as a step of the project, so its undo belongs there even while it is
    // the active tool. The other open tools undo their own strokes on the canvas.
    if (activeTool == Tool::None || activeTool == Tool::Retouch)
        projectUndoManager().undo();
    else
        canvasView->undo();
}

void MakeupEditingViewController::menuBarDidRedo(Tool activeTool) {
    // Has to choose as menuBarDidUndo does, or redo would ask a history in which nothing was
    // undone.
    if (activeTool == Tool::None || activeTool == Tool::Retouch)
        projectUndoManager().redo();
    else
        canvasView->redo();
}

void MakeupEditingViewController::menuBarDidBeginCompare() { canvasView->showCompareImage(); }

void MakeupEditingViewController::menuBarDidEndCompare() { canvasView->hideCompareImage(); }

void MakeupEditingViewController::sliderValueChanged(float value) {
    const Tool tool = menuBar->activeTool();
    // The lens blur has several sliders, so the canvas is also told which one moved. The other
    // tools have a single value.
    if (tool == Tool::Blur || tool == Tool::Tranx || tool == Tool::Vignette) {
        canvasView->lensBlurSliderValueChanged(value, tool);
    } else if (tool == Tool::LightFX) {
        // Both are set, as when an effect is chosen, so the value the canvas keeps and the opacity
        // shown stay equal.
        canvasView->setSliderValue(value);
        canvasView->setLightFXOpacity(value);
    } else {
        canvasView->setSliderValue(value);
    }
}

void MakeupEditingViewController::recolorValueChanged(float value) { canvasView->refreshRecolor(value); }

void MakeupEditingViewController::hairRecolorValueChanged(float value) { canvasView->refreshHairRecolor(value); }

// ---- 13. to 18. Items and masks ----

void MakeupEditingViewController::menuBarDidSelectFilter(const std::shared_ptr<Filter>& filter) {
    menuBar->updateUndoRedoButtons(std::nullopt);
    // Without a filter only the buttons change and the picture stays as it is.
    if (filter) canvasView->applyLookupFilter(filter->lookupImage, filter->tune);
}

void MakeupEditingViewController::menuBarDidSelectLightFX(const std::shared_ptr<LightFX>& lightFX) {
    if (!lightFX) return;
    canvasView->activateLightFX(lightFX->overlayImage, lightFX->tune);
    // An effect without a tune starts at 0, and the same number goes to the slider value and the
    // opacity.
    const float value = lightFX->tune ? lightFX->tune->value : 0;
    canvasView->setSliderValue(value);
    canvasView->setLightFXOpacity(value);
}

void MakeupEditingViewController::menuBarDidSelectLip(const std::shared_ptr<LipRecolorModel>& lip) {
    // No colour means that the lip tool is only being opened. The masks are built first, and
    // maskBuilt then starts the pass, still without a colour.
    if (!lip) return buildMask(MaskKind::lip);
    menuBar->updateUndoRedoButtons(std::nullopt);
    chooseLookOfFace(lip, [&] { canvasView->activateLipRecolor(lip); });
}

void MakeupEditingViewController::menuBarDidSelectEyelash(const std::shared_ptr<EyelashModel>& eyelash) {
    menuBar->updateUndoRedoButtons(std::nullopt);
    // The lashes need no mask build, so opening the tool goes straight to the canvas.
    if (!eyelash) return canvasView->activateEyelash(nullptr);
    chooseLookOfFace(eyelash, [&] { canvasView->activateEyelash(eyelash); });
}

void MakeupEditingViewController::menuBarDidSelectHair(const std::shared_ptr<HairRecolorModel>& hair) {
    if (!hair) return buildMask(MaskKind::hair);
    menuBar->updateUndoRedoButtons(std::nullopt);
    // Asked before chooseLookOfFace, so a colour that cannot be drawn is never remembered as this
    // face's look.
    if (!canvasView->canvas().hairPassHasHair()) return refuseHairColourOfHairlessFace();
    chooseLookOfFace(hair, [&] { canvasView->activateHairRecolor(hair); });
}

// Undoes the choice in the menu, so the panel doesn't show a colour as selected that the picture
// doesn't have.
void MakeupEditingViewController::refuseHairColourOfHairlessFace() {
    menuBar->dropPanelItem();
    if (const auto panel = menuBar->panel(Tool::Hair)) panel->showChoice(std::nullopt);
    alert(noHairFoundTitle, "");
}

void MakeupEditingViewController::chooseLookOfFace(const PanelRecord::Record& look, const std::function<void()>& draw) {
    // Recorded under the current face, so that showLookOfNewFace can find the look when the user
    // comes back to this face.
    faceLooks_.choose(currentFaceIndex, look);
    draw();
    menuBar->showTuneValues();
}

void MakeupEditingViewController::menuBarNeedsTeethMask() { buildMask(MaskKind::teeth); }

// Starts building the masks of one face part and returns; the outcome arrives in maskBuilt or
// maskBuildFailed. Three things can race: the answer, the timeout and a newer build. The number
// and the running flag together let only one of them take effect.
void MakeupEditingViewController::buildMask(MaskKind kind) {
    const auto face = MaskManager::shared().faceData(currentFaceIndex);
    MetalCanvasView& canvas = canvasView->canvas();
    // On a picture warped since its faces were found, the masks are made on the photo as found
    // and then warped as the picture was: they follow the warps as masks made before them do.
    const img::ImagePtr asFound = canvas.photoAsFound();
    const auto picture = asFound ? asFound : faceLooks_.pictureWithoutLooks(canvasView->currentImage());
    // Leaves before the loading display is put up, so there is nothing to hide.
    if (!face || !picture) return;
    LoadingHud::sharedEXT()->showEXTWithText(processingText, true, true);
    // Tells builds apart. If build 7 is still running when the user moves to another face, that
    // one becomes 8, and both the answer and the timeout of 7 find a different number and do
    // nothing.
    const std::uint64_t number = ++maskBuild_;
    // The number alone is not enough: the timeout of a build that finished in time still fires
    // with the current number, and only this flag, cleared by maskBuilt, stops it from reporting a
    // failure.
    maskBuildRunning_ = true;
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    // Holds the face itself, so its masks outlive a change of face, but the screen only weakly.
    // Whether to warp is fixed now, because it depends on the picture the build starts from.
    auto done = [weak, number, kind, face, warped = asFound != nullptr] {
        const auto screen = weak.lock();
        if (!screen || screen->maskBuild_ != number || !screen->maskBuildRunning_) return;
        if (warped) {
            const MetalCanvasView& canvas = screen->canvasView->canvas();
            // Replaces each mask in the face's own data, before maskBuilt starts a pass that uses
            // it.
            for (FaceMaskPtr* mask : masksMadeBy(kind, *face)) *mask = canvas.warpedAsPicture(*mask);
        }
        screen->maskBuilt(kind, face);
    };
    // The build has to see points and picture from the same moment. With the photo as found, the
    // points moved by later warps would lie beside the features they mark.
    canvas.withPointsAsFound([&] {
        switch (kind) {
            case MaskKind::lip: face->processLipMask(picture, std::move(done)); break;
            case MaskKind::hair: face->processHairMask(picture, std::move(done)); break;
            case MaskKind::teeth: face->processTeethMask(picture, std::move(done)); break;
        }
    });
    // Gives up on an answer that stays away, so the loading display can't cover the screen for
    // good.
    core::DispatchQueue::main().asyncAfter(maskBuildTimeoutSeconds, [weak, number] {
        const auto screen = weak.lock();
        if (!screen || screen->maskBuild_ != number || !screen->maskBuildRunning_) return;
        screen->maskBuildFailed("Finding the face's parts took too long. Please try again.");
    });
}

// Applies the open makeup as a step of its own when the user turns to another face. It must run
// while currentFaceIndex still names the face being left, since the look is filed under it.
void MakeupEditingViewController::keepMakeupOfFaceLeft() {
    const Tool tool = menuBar->activeTool();
    GLCanvasContainerView& canvas = *canvasView;
    // The face change drops the pass.
    if (!makeupOfOneFace(tool) || !canvas.hasChanges()) return;
    // The pass drew over the edited picture, which is the picture under the face's look.
    const img::ImagePtr before = appliedPicture(), under = canvas.currentImage();
    canvas.commitChanges(true);
    registerAppliedStep(ProjectUndoManager::actionName(toolName(tool)), before);
    // Keeps the picture without the look beside the one with it. When the user returns,
    // takeUpLookOfFace can go back to the first and draw the look anew instead of on top of
    // itself.
    faceLooks_.keep(currentFaceIndex, under, canvas.compareImageRef);
}

// Runs once currentFaceIndex names the new face. For lips and hair, loadMasksOfNewFace has to have
// started its build before the check at the end, or the look would be drawn without waiting for
// this face's masks.
void MakeupEditingViewController::showLookOfNewFace() {
    const Tool tool = menuBar->activeTool();
    const auto panel = makeupOfOneFace(tool) ? menuBar->panel(tool) : nullptr;
    if (!panel) return;
    faceLooks_.leaveFace();
    panel->showChoice(faceLooks_.lookOf(currentFaceIndex));
    menuBar->dropPanelItem();
    // The lips and the hair take their look up once their masks are built.
    if (!maskBuildRunning_) takeUpLookOfFace();
}

// Reached from showLookOfNewFace when no build is running, and otherwise from maskBuilt. A face
// with no look yet stays as it is.
void MakeupEditingViewController::takeUpLookOfFace() {
    const Tool tool = menuBar->activeTool();
    const auto look = makeupOfOneFace(tool) ? faceLooks_.lookOf(currentFaceIndex) : std::nullopt;
    if (!look) return;
    // Drawn again on the picture without it, the look shows once.
    if (const auto under = faceLooks_.pictureUnderLook(currentFaceIndex, canvasView->currentImage()))
        canvasView->updateImage(under, "");
    // The look may hold any of several model types; the visit turns whichever it is into the
    // record by which the menu selects its item.
    menuBar->didSelectItem(tool, std::visit([](const auto& record) { return PanelRecord::of(record); }, *look));
}

void MakeupEditingViewController::loadMasksOfNewFace() {
    // Only the lip and hair passes work on masks that are built again for each face here.
    switch (menuBar->activeTool()) {
        case Tool::Lip: return buildMask(MaskKind::lip);
        case Tool::Hair: return buildMask(MaskKind::hair);
        default: return;
    }
}

// Names the masks that one build fills, as pointers into the face itself, so the caller can
// replace them in place. They are valid only while the face lives, which both callers ensure by
// holding it.
std::vector<FaceMaskPtr*> MakeupEditingViewController::masksMadeBy(MaskKind kind, FaceData& face) {
    switch (kind) {
        case MaskKind::lip: return {&face.mask_lip_up, &face.mask_lip_lower};
        case MaskKind::hair: return {&face.mask_hair};
        case MaskKind::teeth: return {&face.mask_teeth};
    }
    return {};
}

void MakeupEditingViewController::maskBuilt(MaskKind kind, const std::shared_ptr<FaceData>& face) {
    // Cleared first, which silences the timeout of this build whether the masks turn out complete
    // or not.
    maskBuildRunning_ = false;
    const auto made = masksMadeBy(kind, *face);
    // One missing mask fails the whole build: an upper lip without the lower one is reported as no
    // lips found.
    if (!std::all_of(made.begin(), made.end(), [](const FaceMaskPtr* mask) { return *mask != nullptr; })) {
        return maskBuildFailed(kind == MaskKind::lip    ? "The lips could not be found on this face."
                               : kind == MaskKind::hair ? "The hair could not be found on this face."
                                                        : "The teeth could not be found on this face.");
    }
    LoadingHud::sharedEXT()->hideEXTWithAnimated(true);
    menuBar->updateUndoRedoButtons(std::nullopt);
    switch (kind) {
        // Starts the pass without a colour. If the face already had a look, takeUpLookOfFace below
        // selects it.
        case MaskKind::lip: canvasView->activateLipRecolor(nullptr); break;
        case MaskKind::hair:
            canvasView->activateHairRecolor(nullptr);
            // The mask exists but holds no hair. The user is told at once, and a colour chosen
            // later is refused in menuBarDidSelectHair.
            if (!canvasView->canvas().hairPassHasHair()) alert(noHairFoundTitle, "");
            break;
        case MaskKind::teeth:
            canvasView->activateTeethWhitening(Tune::createTune(0.5f, 0, 1));
            break;
    }
    // Comes after the pass has been started, because it selects an item that is to be drawn with
    // it.
    takeUpLookOfFace();
}

// Ends a build that ran out of time or left a mask empty. No pass is started, so the picture stays
// as it was.
void MakeupEditingViewController::maskBuildFailed(const std::string& why) {
    maskBuildRunning_ = false;
    ++maskBuild_;  // a late answer is dropped
    LoadingHud::sharedEXT()->hideEXTWithAnimated(true);
    core::log(core::LogLevel::warning, "Pellix: a mask build failed: " + why);
    alert("Processing Failed", why);
}

// ---- 19. to 23. Top bar, tutorials, fit, masks and eyelashes ----

void MakeupEditingViewController::menuBarHideTopBar(bool hide) {
    // Hidden, the bar lies wholly above the screen: with an inset of 20 and a height of 44 its top
    // is at -64 and its lower edge at -20. Shown, its top is at 0.
    const double offset = hide ? -(topInset() + topBarHeight) : 0;
    // A bar already there (or on its way there) stays as it is, and the touches keep coming: a
    // route that shows the bar as the screen opens must not swallow the user's first taps.
    if (viewTopBarContainer && viewTopBarContainer->frame().minY() == offset) return;
    auto& application = ui::Application::shared();
    application.beginIgnoringInteractionEvents();
    // Settles any waiting layout first, so that only the bar's move is animated.
    view().layoutIfNeeded();
    viewTopBarTopConstant = offset;
    const std::weak_ptr<ui::View> container = viewTopBarContainer;
    // The completion ends the ignoring of touches whether or not the animation ran to its end, and
    // without needing the screen, so the begin above is matched even if the screen is gone.
    ui::View::animate(
        MenuBar::barSlideSeconds,
        [container, offset] {
            if (const auto bar = container.lock()) bar->setFrame({{0, offset}, bar->frame().size});
        },
        [](bool) { ui::Application::shared().endIgnoringInteractionEvents(); });
}

void MakeupEditingViewController::menuBarShowTutorialFor(Tool tool) {
    auto record = std::make_shared<support::ZVObject>();
    record->setValue(std::string(tool.rawValue()), RouteKey::tutorial);
    std::make_shared<VQTutorialRouter>()->routingViewController(*this, record);
}

void MakeupEditingViewController::menuBarDidTapFit() { canvasView->fitToScreen(true, [] {}); }

void MakeupEditingViewController::btnMaskButtonPressed(ui::Button*) {
    MetalCanvasView& canvas = canvasView->canvas();
    // The lashes are edited on the canvas itself; the separate mask editor is only for the
    // recolour passes.
    if (isEyelashPass(canvas)) return canvas.toggleEyelashEditing();
    const auto masks = canvasView->recolorMasks();
    // Without a picture from a recolour pass there is nothing to edit, and the button does
    // nothing.
    if (!masks.picture) return;
    auto editor = MaskEditingVC::instantiate();
    editor->modalPresentationStyle = ui::ModalPresentationStyle::overFullScreen;
    editor->image = masks.picture;
    // maskEditingDidFinish hands the two masks back in this order, so first and second must not
    // change places.
    editor->mask1 = masks.first;
    editor->mask2 = masks.second;
    editor->previewImage = masks.picture;
    editor->delegate = std::static_pointer_cast<MaskEditingVCDelegate>(self());
    present(editor, true);
}

void MakeupEditingViewController::menuBarFinishEyelashEditing(bool keep) {
    MetalCanvasView& canvas = canvasView->canvas();
    // The pass may have been replaced since the editing began, and then there is nothing to end.
    if (isEyelashPass(canvas)) canvas.endEyelashEditing(keep);
}

void MakeupEditingViewController::maskEditingDidFinish(img::ImagePtr mask1, img::ImagePtr mask2) {
    canvasView->setRecolorMasks(mask1, mask2);
}

// ---- Project undo ----

void MakeupEditingViewController::projectUndoManagerUndoAction(ProjectUndoManager& manager, const std::string& action,
                                                              const ProjectUndoStatePtr& state) {
    showProjectStep(manager, action, *state, true);
}

void MakeupEditingViewController::projectUndoManagerRedoAction(ProjectUndoManager& manager, const std::string& action,
                                                              const ProjectUndoStatePtr& state) {
    showProjectStep(manager, action, *state, false);
}

// Undo and redo are the same swap in opposite directions. If the screen shows B and the step holds
// A, undoing files B for redo and shows A; redoing then files A for undo and shows B again.
void MakeupEditingViewController::showProjectStep(ProjectUndoManager& manager, const std::string& action,
                                                  const ProjectUndoState& state, bool undoing) {
    const img::ImagePtr replaced = canvasView->currentImage();
    MetalCanvasView& canvas = canvasView->canvas();
    const auto faces = facesOf(state);
    // Made before the picture and the faces are replaced below. Geometry is filed only when the
    // step carries some, so that going back the other way restores the faces too.
    const auto opposite = projectStep(action, replaced, faces ? canvas.faceGeometry() : nullptr);
    if (undoing) manager.registerRedoAction(action, opposite);
    else manager.registerUndoAction(action, opposite);
    canvasView->updateImage(state.media(), action);
    // Picture and geometry change together. Otherwise the face tools would work at places where
    // the features no longer are.
    if (faces) canvas.restoreFaceGeometry(*faces);
    menuBar->updateUndoRedoButtons(&manager.manager());
    // Makes the step's picture the applied one. keepAppliedStep reads it from here, so going back
    // a step is saved to the project like applying one.
    canvasView->compareImageRef = state.media();
    keepAppliedStep();
    // Every retouch step toggled the retouch (applied or removed it): going over one toggles it
    // back, on the project and on the canvas, which can remove it again down to the picture replaced.
    const auto project = activeMakeupProject();
    if (state.actionTitle() != Tool(Tool::Retouch).rawValue() || !project) return;
    // Undoing an applied retouch finds the flag set, so it becomes false and the canvas gets no
    // picture. Undoing a removal finds it clear, so it becomes true and the canvas gets the
    // picture just replaced, the one without the retouch.
    const bool applied = !project->hasRetouchApplied();
    project->updateRetouchApplied(applied);
    canvasView->restoreAutoRetouch(applied ? replaced : nullptr);
    menuBar->markRetouchApplied(applied);
}

void MakeupEditingViewController::updateUIState(UndoManagerProtocol& manager) {
    menuBar->updateUndoRedoButtons(&manager.manager());
}

void MakeupEditingViewController::glCanvasViewUndoRedoHandlerWithNotification(const core::Notification& notification) {
    const auto feature = menuBar->selectedFeature();
    // Strokes under the other features, or with none selected, don't touch the buttons, which may
    // be showing the project's history.
    if (!feature || !(*feature == FeatureIndex::Face || *feature == FeatureIndex::Glimora ||
                      *feature == FeatureIndex::Accessories))
        return;
    const auto* info = notification.value<std::shared_ptr<support::ZVObject>>("info");
    // Both levels are checked: the entry may be absent, or present and hold a null pointer.
    if (!info || !*info) return;
    menuBar->updateUndoRedo(**info);
}

// ---- The artwork browser ----

void MakeupEditingViewController::presentArtworkBrowser() {
    auto browser = accessories::ZVRArtWorkViewController::artWorkController();
    if (!browser) return;
    browser->customDelegate = std::static_pointer_cast<accessories::ZVRArtWorkViewControllerDelegate>(self());
    browser->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    // Held weakly, so that the completion doesn't keep a dismissed browser alive.
    const std::weak_ptr<ui::ViewController> weakBrowser = browser;
    present(browser, true, [weakBrowser] {
        // The first time the browser opens, its tutorial over it, when it is still what shows.
        const auto shown = weakBrowser.lock();
        if (shown && AppStoryboard::visibleViewController() == shown.get())
            SingleTutorialViewController::presentOnce(*shown, std::string(Tool(Tool::Accessories).rawValue()));
    });
}

void MakeupEditingViewController::selectedArtworkWithImage(img::ImagePtr image) {
    // Cleared before anything else, so a dismissal that follows a pick does not cancel the tool.
    boolShouldHideAccessoriesPanel = false;
    // No picture means that nothing was picked, and the tool is cancelled as by its own button.
    if (!image) return menuBar->btnCancel(nullptr);
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    // The artwork is added only once the fit has ended, so it is placed on the picture at its
    // final size and position. The loading display stays up until then.
    canvasView->fitToScreen(true, [weak, image] {
        const auto screen = weak.lock();
        if (!screen) return;
        screen->canvasView->createAccessoryView(image);
        LoadingHud::sharedEXT()->hideEXTWithAnimated(true);
    });
}

void MakeupEditingViewController::actionBeforeDismiss() {
    // Cancels the tool only when the browser opened by itself and nothing was picked. After a
    // pick, or when the user had opened it, the panel stays.
    if (boolShouldHideAccessoriesPanel) menuBar->btnCancel(nullptr);
    canvasView->activateAccessoriesSize();
}

}  // namespace pellix
