// The lip colour, hair colour and eyelash tools on the canvas: their passes, which belong to one
// face, the masks going back to that face, items drawn and drawn again, the masks edited by hand,
// and the eyelash handles that take the touches while they are shown.
#include "canvas/MetalCanvasView.hpp"
#include "platform/core/Console.hpp"

namespace pellix {
namespace {

void say(const std::string& line) { core::log("MetalCanvasView: " + line); }

}  // namespace

// Made on first use, and null while there is no picture. The face is remembered with the pass
// because the current face can change before saveLipMasks gives the masks back.
std::shared_ptr<LipRecolorBlend_Metal> MetalCanvasView::lipRecolorBlend() {
    if (!lipRecolorBlend_ && hasPicture()) {
        lipFace_ = currentFaceData();
        lipRecolorBlend_ = MetalShader::make<LipRecolorBlend_Metal>(bounds().size, lipFace_);
    }
    return lipRecolorBlend_;
}

std::shared_ptr<HairRecolorBlend_Metal> MetalCanvasView::hairRecolorBlend() {
    if (!hairRecolorBlend_ && hasPicture()) {
        const auto face = currentFaceData();
        // Goes through the setter so that the pass and its face change together and a mask is
        // never given back to another face.
        setHairRecolorBlend(MetalShader::make<HairRecolorBlend_Metal>(bounds().size, face), face);
    }
    return hairRecolorBlend_;
}

// The canvas keeps no face field beside this pass; the code below reads the face from the pass's
// own faceData.
std::shared_ptr<EyelashBlend_Metal> MetalCanvasView::eyelashBlend() {
    return madePass(eyelashBlend_, bounds().size, currentFaceData());
}

// Replaces the hair pass and its face as a pair. The old mask has to be given back before either
// field is overwritten; two nulls end the pass, still saving its mask.
void MetalCanvasView::setHairRecolorBlend(std::shared_ptr<HairRecolorBlend_Metal> pass, std::shared_ptr<FaceData> face) {
    // The face the old pass was made for keeps its mask (a pass without one has none to give).
    if (hairRecolorBlend_ && hairFace_ && hairRecolorBlend_->maskTexture)
        hairFace_->mask_hair = hairRecolorBlend_->maskOrigin.maskOf(hairRecolorBlend_->maskTexture);
    hairRecolorBlend_ = std::move(pass);
    hairFace_ = std::move(face);
}

// Each lip is saved separately, so a pass with only a lower mask updates the lower one and leaves
// the face's upper mask alone. The pass itself is not changed.
void MetalCanvasView::saveLipMasks() {
    if (!lipRecolorBlend_ || !lipFace_) return;
    // A mask the pass never had leaves the face's own, which may have been built since.
    const auto& pass = *lipRecolorBlend_;
    if (const auto& lower = pass.lowerLipMaskTexture) lipFace_->mask_lip_lower = pass.lowerLipMaskOrigin.maskOf(lower);
    if (const auto& upper = pass.upperLipMaskTexture) lipFace_->mask_lip_up = pass.upperLipMaskOrigin.maskOf(upper);
}

// Saving comes first because it needs both the lip pass and its face, which the next two resets
// drop.
void MetalCanvasView::releaseMakeupPasses() {
    saveLipMasks();
    lipRecolorBlend_.reset();
    lipFace_.reset();
    setHairRecolorBlend(nullptr, nullptr);
    // The handles of a face whose eyelash tool ends do not stay on the canvas.
    if (!eyelashViewMode) toggleEyelashEditing();
    eyelashBlend_.reset();
}

void MetalCanvasView::releaseFacePasses() {
    releaseMakeupPasses();
    teethWhiteBlend_.reset();
}

// Tests the type rather than comparing with the canvas's fields, so it also answers for a pass
// that the undo manager holds and the canvas has since let go.
bool MetalCanvasView::isMakeupPass(const BaseBlend_Metal& pass) const {
    return dynamic_cast<const LipRecolorBlend_Metal*>(&pass) || dynamic_cast<const HairRecolorBlend_Metal*>(&pass) ||
           dynamic_cast<const EyelashBlend_Metal*>(&pass);
}

// A null item only enters the tool: the pass becomes current and holds the edited picture, with no
// colour, undo link or undo step. An item is drawn only when both lip masks exist.
void MetalCanvasView::activateLipRecolor(const LipRecolorModelPtr& item) {
    const auto pass = lipRecolorBlend();
    if (!pass) return;
    // A pass made before its face's masks were built takes them once they are there.
    if (lipFace_ && !(pass->lowerLipMaskTexture && pass->upperLipMaskTexture)) {
        // Only a missing mask is taken from the face, so one already in the pass, perhaps edited
        // by hand, is not overwritten.
        if (!pass->lowerLipMaskTexture) pass->lowerLipMaskTexture = pass->lowerLipMaskOrigin.make(lipFace_->mask_lip_lower);
        if (!pass->upperLipMaskTexture) pass->upperLipMaskTexture = pass->upperLipMaskOrigin.make(lipFace_->mask_lip_up);
        pass->resetVertexData();
    }
    const bool drawn = item && pass->lowerLipMaskTexture && pass->upperLipMaskTexture;
    if (item && !drawn) say("the face has no lip masks; the lip colour is not drawn");
    if (drawn) pbUndoManager()->recordSnapshot();  // the picture the undo step goes back to
    startPass(pass);
    primePass(pass);
    if (!item) return;
    // The lip steps undo through the lip pass, as the other makeup tools' steps do.
    linkPass(pass);
    // Without masks the pass is still linked and shown, but no step is registered, matching the
    // snapshot that was not recorded above.
    if (!drawn) return renderCurrentBlend();
    pass->applyLipModel(item, true);
    renderCurrentBlend();
    registerUndoState();
}

// Follows the same order as the lip tool: fill in a missing mask, record the snapshot, start and
// prime the pass, link it, draw, then register the step. Here a single mask decides whether the
// item is drawn.
void MetalCanvasView::activateHairRecolor(const HairRecolorModelPtr& item) {
    const auto pass = hairRecolorBlend();
    if (!pass) return;
    if (hairFace_ && !pass->maskTexture && hairFace_->mask_hair) {
        pass->maskTexture = pass->maskOrigin.make(hairFace_->mask_hair);
        pass->resetVertexData();
    }
    const bool drawn = item && pass->maskTexture;
    if (item && !drawn) say("the face has no hair mask; the hair colour is not drawn");
    if (drawn) pbUndoManager()->recordSnapshot();
    startPass(pass);
    primePass(pass);
    if (!item) return;
    linkPass(pass);
    if (!drawn) return renderCurrentBlend();
    pass->applyHairModel(item, true);
    renderCurrentBlend();
    registerUndoState();
}

// Reads the field and not hairRecolorBlend(), so that asking does not make a pass.
bool MetalCanvasView::hairPassHasHair() const { return hairRecolorBlend_ && hairRecolorBlend_->hasHair(); }

void MetalCanvasView::activateEyelash(const EyelashModelPtr& item) {
    const auto pass = eyelashBlend();
    if (!pass) return;
    const auto& face = pass->faceData;
    // Lashes need the face's points, a picture and a tune; if one is missing the pass is shown
    // without applying the item, and no undo step is made.
    const bool drawn = item && face && face->hasEyelashPoints() && item->eyelashImage && item->tune;
    if (item && !drawn) say("no eyelash points or eyelash picture; the eyelashes are not drawn");
    if (drawn) pbUndoManager()->recordSnapshot();
    startPass(pass);
    primePass(pass);
    if (!item) {
        // Entering without an item stores the points as they are now; endEyelashEditing later
        // restores them or clears the stored copy.
        if (face) face->storeEyelashPoints();
        return;
    }
    linkPass(pass);
    if (!drawn) return renderCurrentBlend();
    pass->applyEyelash(item);
    renderCurrentBlend();
    registerUndoState();
}

// Gives the edited picture, then the masks in the order setRecolorMasks takes them: lower and
// upper lip, or hair and null. Any other pass gives an empty result, and a missing texture gives a
// null picture.
MetalCanvasView::RecolorMasks MetalCanvasView::recolorMasks() {
    const auto picture = [&](const gpu::TexturePtr& texture) { return texture ? resources.imageFrom(texture) : nullptr; };
    // The null check matters: with no current pass and no lip pass, the comparison below would
    // find two nulls equal and go on to read through a null pointer.
    if (!currentBlend || !hasPicture()) return {};
    if (currentBlend == lipRecolorBlend_)
        return {picture(currentModifiedTexture), picture(lipRecolorBlend_->lowerLipMaskTexture),
                picture(lipRecolorBlend_->upperLipMaskTexture)};
    if (currentBlend == hairRecolorBlend_)
        return {picture(currentModifiedTexture), picture(hairRecolorBlend_->maskTexture), nullptr};
    return {};
}

gpu::TexturePtr MetalCanvasView::canvasSizedMask(const img::ImagePtr& mask) {
    return canvasSizedMask(resources.getTextureFrom(mask));
}

gpu::TexturePtr MetalCanvasView::canvasSizedMask(const FaceMaskPtr& mask) { return canvasSizedMask(textureOf(mask)); }

// Returns the same texture when it already fits, is null, or there is no picture to measure
// against. Otherwise it is drawn into a new one: a 512 by 512 mask for a 1024 by 768 picture comes
// back as 1024 by 768.
gpu::TexturePtr MetalCanvasView::canvasSizedMask(gpu::TexturePtr texture) {
    if (!texture || !hasPicture()) return texture;
    const int width = currentModifiedTexture->width(), height = currentModifiedTexture->height();
    if (texture->width() == width && texture->height() == height) return texture;
    auto sized = resources.getTextureOf({double(width), double(height)});
    draw(texture, sized);
    return sized;
}

// A mask that yields no texture leaves the pass's present one in place, and the hair pass ignores
// the second. The face gets the new masks only when they are saved from the pass.
void MetalCanvasView::setRecolorMasks(const img::ImagePtr& first, const img::ImagePtr& second) {
    if (currentBlend && currentBlend == lipRecolorBlend_) {
        if (auto lower = canvasSizedMask(first)) lipRecolorBlend_->lowerLipMaskTexture = std::move(lower);
        if (auto upper = canvasSizedMask(second)) lipRecolorBlend_->upperLipMaskTexture = std::move(upper);
        lipRecolorBlend_->resetVertexData();
        lipRecolorBlend_->redraw();
    } else if (currentBlend && currentBlend == hairRecolorBlend_) {
        if (auto hair = canvasSizedMask(first)) hairRecolorBlend_->maskTexture = std::move(hair);
        hairRecolorBlend_->resetVertexData();
        hairRecolorBlend_->redraw();
    }
    renderCurrentBlend();
}

// Redraws the pass without showing it; a caller that wants the result on the screen must render
// the current pass afterwards.
void MetalCanvasView::reapplyMakeupModel() {
    if (!currentBlend) return;
    if (currentBlend == hairRecolorBlend_) hairRecolorBlend_->redraw();
    else if (currentBlend == lipRecolorBlend_) lipRecolorBlend_->redraw();
    else if (currentBlend == eyelashBlend_) eyelashBlend_->redraw();
}

void MetalCanvasView::refreshHairRecolor() {
    if (currentBlend && currentBlend == hairRecolorBlend_) hairRecolorBlend_->redraw();
    renderCurrentBlend();
}

void MetalCanvasView::refreshRecolor() {
    if (currentBlend && currentBlend == lipRecolorBlend_) lipRecolorBlend_->redraw();
    else if (currentBlend && currentBlend == hairRecolorBlend_) hairRecolorBlend_->redraw();
    renderCurrentBlend();
}

// Works on the pass linked to the undo manager, which need not be the current one, and leaves
// passes of other tools alone.
void MetalCanvasView::rebaseMakeupPass() {
    const auto pass = pbUndoManager()->currentBlend.lock();
    if (!pass || !isMakeupPass(*pass) || !hasPicture()) return;
    // The step's picture stays the result; the pass's own picture is the edited one again, so
    // the next change is drawn on the picture and not over the step.
    pass->switchTexture();
    draw(currentModifiedTexture, pass->currentTexture());
}

// eyelashViewMode is true while the handles are hidden. The flag flips before the face is looked
// up, so without a face it reads as editing while eyelashHandlesFace_ stays null.
void MetalCanvasView::toggleEyelashEditing() {
    eyelashViewMode = !eyelashViewMode;
    if (eyelashViewMode) {
        // The handles come off the face they were put on, which may no longer be the current one.
        if (eyelashHandlesFace_) eyelashHandlesFace_->removeEyelashControlViews();
        eyelashHandlesFace_.reset();
        return;
    }
    const auto face = currentFaceData();
    if (!face) return;
    const auto delegate = canvasViewDelegate.lock();
    face->addEyelashControlViews(*this, delegate ? delegate->currentZoomScale() : 1.0);
    eyelashHandlesFace_ = face;
}

// Ends the editing begun by activateEyelash with a null item: keep drops the stored points,
// otherwise they replace the moved ones.
void MetalCanvasView::endEyelashEditing(bool keep) {
    const auto pass = eyelashBlend();
    if (const auto& face = pass ? pass->faceData : nullptr) {
        if (keep) {
            face->clearStoredEyelashPoints();
        } else {
            face->restoreEyelashPoints();
            // The lashes go back with their points.
            if (currentBlend == pass) {
                pass->redraw();
                renderCurrentBlend();
            }
        }
    }
    // Toggles only while the handles are shown; an unconditional toggle would bring hidden ones
    // back.
    if (!eyelashViewMode) toggleEyelashEditing();
}

void MetalCanvasView::updateEyelashHandles(double zoomScale) {
    if (eyelashHandlesFace_) eyelashHandlesFace_->scaleEyelashControlViews(zoomScale);
}

// Returns true when the touch is used up here and false when the canvas should handle it too. Only
// the first touch counts, and the set must not be empty while the handles are shown.
bool MetalCanvasView::eyelashHandlesTakeTouch(const ui::TouchSet& touches, ui::TouchPhase phase) {
    if (eyelashViewMode) return false;
    const auto& face = eyelashHandlesFace_;
    const core::Point2D at = touches.front()->locationIn(this);  // the picture's own coordinates
    switch (phase) {
        case ui::TouchPhase::began:
            if (face) face->selectEyelashControl(at);
            return true;
        case ui::TouchPhase::moved:
            // A drag counts only while the eyelash pass is current; otherwise no point moves and
            // the touch is passed on.
            if (!eyelashBlend_ || currentBlend != eyelashBlend_) return false;
            if (face) face->moveSelectedEyelashControl(at);
            // The point moves first, then the pass redraws the lashes and the result is shown. No
            // undo step is registered for these moves.
            eyelashBlend_->redraw();
            renderCurrentBlend();
            return true;
        case ui::TouchPhase::cancelled:
            if (face) face->endEyelashControlTouch();
            return false;  // the canvas still says the touch ended
        default:
            if (face) face->endEyelashControlTouch();
            return true;
    }
}

}  // namespace pellix
