// The tool passes on the canvas: the common steps of a tool change, drawing the current pass,
// the brush settings tools make, and the operations that end a tool.
#include <algorithm>
#include <cmath>

#include "canvas/MetalCanvasView.hpp"
#include "platform/core/Console.hpp"

namespace pellix {

std::shared_ptr<ReshapeBlend_Metal> MetalCanvasView::reshapeBlend() {
    return madePass(reshapeBlend_, ReshapeType::RESHAPE_1, bounds().size);
}

std::shared_ptr<ReshapeBlend_Metal> MetalCanvasView::refineBlend() {
    return madePass(refineBlend_, ReshapeType::REFINE, bounds().size);
}

std::shared_ptr<EyesBlend_Metal> MetalCanvasView::eyesBlend() { return madePass(eyesBlend_, bounds().size); }

std::shared_ptr<NoseBlend_Metal> MetalCanvasView::noseBlend() { return madePass(noseBlend_, bounds().size); }

std::shared_ptr<LipBlend_Metal> MetalCanvasView::lipBlend() { return madePass(lipBlend_, bounds().size); }

std::shared_ptr<FaceBlend_Metal> MetalCanvasView::faceBlend() { return madePass(faceBlend_, bounds().size); }

std::shared_ptr<LookupBlend_Metal> MetalCanvasView::lookupBlend() { return madePass(lookupBlend_, bounds().size); }

std::shared_ptr<LightFXBlend_Metal> MetalCanvasView::lightFXBlend() { return madePass(lightFXBlend_, bounds().size); }

std::shared_ptr<HSBCBlend_Metal> MetalCanvasView::hsbcBlend() { return madePass(hsbcBlend_, bounds().size); }

namespace {
const ui::Color kColorBrushBlue{0, 0, 1, 1};
}  // namespace

std::shared_ptr<ColorBlend_Metal> MetalCanvasView::colorBlend() {
    const bool made = colorBlend_ != nullptr;
    madePass(colorBlend_, bounds().size);
    if (!made && colorBlend_) colorBlend_->setColor(kColorBrushBlue);
    return colorBlend_;
}

std::shared_ptr<Lensblur_Metal> MetalCanvasView::lensblurBlend() { return madePass(lensblurBlend_, bounds().size); }

bool MetalCanvasView::hasTune(const TunePtr& tune, const char* tool) {
    if (!tune) core::log(std::string("MetalCanvasView: ") + tool + " needs its tune; nothing changes");
    return tune != nullptr;
}

void MetalCanvasView::startPass(const std::shared_ptr<BaseBlend_Metal>& pass) {
    draw(currentModifiedTexture, pass->currentTexture());
    currentBlend = pass;
}

void MetalCanvasView::primePass(const std::shared_ptr<BaseBlend_Metal>& pass) {
    draw(pass->currentTexture(), pass->blenedTexture());
}

void MetalCanvasView::linkPass(const std::shared_ptr<BaseBlend_Metal>& pass) { pbUndoManager()->currentBlend = pass; }

void MetalCanvasView::clearStroke() {
    if (const auto brush = brushShader()) brush->clearTextures();
}

void MetalCanvasView::blendCurrentPass() {
    if (currentBlend && hasPicture()) currentBlend->drawWithTexture(currentModifiedTexture, brushShader()->brushDrawnTexture);
}

void MetalCanvasView::renderCurrentBlend() {
    if (!currentBlend || !hasPicture()) return;
    blendCurrentPass();
    show(currentBlend->blenedTexture());
    shownPass_ = {currentBlend.get(), presentedFrames_};
}

void MetalCanvasView::setEraseMode(bool on) {
    const auto brush = brushShader();
    if (!brush) return;
    if (auto* inpaint = currentInpaintPass()) {
        // These passes erase by blending the tool's starting picture back in, painting the mask.
        inpaint->setEraseModeEnabled(on);
        brush->setBrushDrawnTextureIntensity(inpaint->getEraseModeEnabled() ? 0.5f : 0.2f);
        return;
    }
    brush->setBrushingMode(on ? BrushingModeErasing : BrushingModeBrushing);
}

int MetalCanvasView::drawingMode() {
    if (const auto* inpaint = currentInpaintPass()) return inpaint->getEraseModeEnabled() ? 1 : 0;
    const auto brush = brushShader();
    return brush ? brush->brushingMode() : BrushingModeBrushing;
}

void MetalCanvasView::setBrushColor(double red, double green, double blue) {
    if (const auto brush = brushShader())
        brush->setBrushColor(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

void MetalCanvasView::activateReshape(ReshapeType type, ReshapeType other) {
    if (!hasPicture()) return;
    auto& field = type == ReshapeType::REFINE ? refineBlend_ : reshapeBlend_;
    const auto otherPass = other == ReshapeType::REFINE ? refineBlend_ : reshapeBlend_;
    if (field && currentBlend == field) return;
    // A pass is never resized: a canvas that took a picture of another size makes a new one.
    if (!field || field->size != bounds().size) field = MetalShader::make<ReshapeBlend_Metal>(type, bounds().size);
    const auto pass = field;
    // Entering the tool starts the pass afresh; its textures are drawn over whole, so they are kept.
    pass->restart(type);
    strokePass_.reset();  // a stroke begun before the switch ended with it
    // The pass works within the brush's area at once, not only from the next zoom on.
    if (const float area = brushScale(); !std::isnan(area)) pass->setReshapeAreaWithArea(area);
    if (currentBlend && currentBlend == otherPass) {
        // The pass starts from the other pass's last result, and from the lists baked into it.
        otherPass->switchTexture();
        draw(otherPass->currentTexture(), pass->currentTexture());
        pass->bakedBatches = otherPass->bakedBatches;
    } else {
        draw(currentModifiedTexture, pass->currentTexture());
        reshapeSteps_.clear();
        reshapeStepsDone_ = 0;
    }
    currentBlend = pass;
    primePass(pass);
    linkPass(pass);
}

void MetalCanvasView::resetReshape() {
    if (!hasPicture()) return;
    const auto* reshape = currentReshapePass();
    if (reshape) {
        runPendingUndoStates();  // the last stroke's step comes before the reset's
        pbUndoManager()->recordSnapshot();  // the reshaped picture, which undoing the reset shows again
    }
    show(currentModifiedTexture);
    if (!reshape) return;
    const bool refining = currentBlend == refineBlend_;
    currentBlend.reset();
    // The pass starts afresh, but the lists of the steps before the reset stay with them: undoing
    // the reset brings back the lists the masks must follow.
    auto steps = std::move(reshapeSteps_);
    const std::size_t done = reshapeStepsDone_;
    if (refining) activateReshape(ReshapeType::REFINE, ReshapeType::RESHAPE_1);
    else activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    reshapeSteps_ = std::move(steps);
    reshapeStepsDone_ = done;
    // A step of its own: undo brings the reshaped picture back, and the steps before it stay.
    registerUndoState();
}

void MetalCanvasView::applyLookupFilter(const img::ImagePtr& lookup, const TunePtr& tune) {
    if (!hasPicture() || !hasTune(tune, "the lookup filter")) return;
    // The picture before the filter, so that undoing the filter's step shows it again.
    pbUndoManager()->recordSnapshot();
    const auto pass = lookupBlend();
    startPass(pass);
    linkPass(pass);  // its undo steps redraw through it
    pass->setFilterIntensityValue(tune->value);
    pass->generateFilteredTexture(editedPicture(), lookup);
    renderCurrentBlend();
    registerUndoState();
}

std::shared_ptr<LightFXBlend_Metal> MetalCanvasView::applyLightFX(const img::ImagePtr& overlay, const TunePtr& tune) {
    if (!hasPicture() || !hasTune(tune, "the light effect")) return nullptr;
    pbUndoManager()->recordSnapshot();
    deactivateTools();  // a new pass each time
    const auto pass = lightFXBlend();
    startPass(pass);
    linkPass(pass);
    pass->setFilterIntensityValue(tune->value);
    pass->generateFilteredTexture(editedPicture(), overlay);
    renderCurrentBlend();
    registerUndoState();
    return pass;
}

std::shared_ptr<HSBCBlend_Metal> MetalCanvasView::makeAdjustPass(const TunePtr& tune) {
    if (!hasPicture() || !hasTune(tune, "the adjustments")) return nullptr;
    deactivateTools();  // a new pass each time
    const auto pass = hsbcBlend();
    startPass(pass);
    linkPass(pass);
    pass->setFilterIntensityValue(tune->defaultValue);
    pass->generateFilteredTexture(editedPicture());
    renderCurrentBlend();
    return pass;
}

std::shared_ptr<Lensblur_Metal> MetalCanvasView::makeLensBlurPass(const TunePtr& tune) {
    if (!hasPicture() || !hasTune(tune, "the lens blur")) return nullptr;
    deactivateTools();  // a new pass each time
    const auto pass = lensblurBlend();
    startPass(pass);
    linkPass(pass);
    pass->setFilterIntensityValue(tune->value);
    pass->generateFilteredTexture(editedPicture());
    renderCurrentBlend();
    return pass;
}

void MetalCanvasView::activateColorBrush() {
    if (!currentBlend || !hasPicture()) return;
    const auto pass = colorBlend();
    if (currentBlend == pass) {
        pass->setColor(kColorBrushBlue);
        return;
    }
    clearUndoHistory();
    startPass(pass);
    linkPass(pass);
    pass->setColor(kColorBrushBlue);
    clearStroke();
    brushShader()->setBrushDrawnTextureIntensity(0.2f);
    brushShader()->setBrushingMode(BrushingModeBrushing);
}

void MetalCanvasView::deactivateTools() {
    currentBlend.reset();
    lightFXBlend_.reset();
    lensblurBlend_.reset();
    hsbcBlend_.reset();
    eyesBlendActivatedFeature.reset();
    noseBlendActivatedFeature.reset();
    lipBlendActivatedFeature.reset();
    faceBlendActivatedFeature.reset();
    releaseMakeupPasses();
}

bool MetalCanvasView::resetFaceState() {
    currentFaceIndex = 0;
    releaseFacePasses();
    return faceDetectedBool.value_or(false);
}

void MetalCanvasView::applyChanges() {
    std::fill_n(sliderList.begin(), 4, 0.0f);
    const auto delegate = canvasViewDelegate.lock();
    if (delegate && delegate->isAccessoriesLayerEnabled()) {
        autoRetouchDeactive = 0;
        return;
    }
    runPendingUndoStates();
    if (!currentBlend || !pbUndoManager()->canUndo()) {
        // Nothing to keep, but the steps undone in the tool end with it: no redo may bring them
        // back into the next tool.
        clearUndoHistory();
        return;
    }
    autoRetouchDeactive = 0;
    draw(currentBlend->blenedTexture(), currentModifiedTexture);
    masksFollowWarp();  // draws the masks through the pass: after its result is kept
    deactivateTools();
    setZoomScale(zoomScale());
    clearUndoHistory();
    clearStroke();
}

void MetalCanvasView::discardChanges() {
    std::fill_n(sliderList.begin(), 4, 0.0f);
    if (hasPicture() && !screenShowsEditedPicture()) {
        show(currentModifiedTexture);
        editedOnScreen_ = EditedOnScreen{presentedFrames_, editedDraws_};
    }
    deactivateTools();
    setZoomScale(zoomScale());
    clearUndoHistory();
    // A brush that painted nothing since it was last cleared is empty already.
    if (const auto brush = brushShader(); brush && !brush->writtenRegion().isEmpty()) clearStroke();
}

bool MetalCanvasView::screenShowsEditedPicture() const {
    // Nothing was shown nor drawn into the edited picture since discarding showed it, and the
    // frame on the screen still has the canvas's size.
    if (!editedOnScreen_ || !presentedDrawable || !metalLayer) return false;
    const auto& frame = presentedDrawable->texture();
    return editedOnScreen_->frame == presentedFrames_ && editedOnScreen_->editedDraws == editedDraws_ &&
           frame->width() == metalLayer->drawableWidth() && frame->height() == metalLayer->drawableHeight();
}

}  // namespace pellix
