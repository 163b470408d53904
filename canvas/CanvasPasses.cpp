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
    madePass(field, type, bounds().size);
    if (currentBlend && currentBlend == field) return;
    field = MetalShader::make<ReshapeBlend_Metal>(type, bounds().size);
    // The new pass works within the brush's area at once, not only from the next zoom on.
    if (const float area = brushScale(); !std::isnan(area)) field->setReshapeAreaWithArea(area);
    if (currentBlend && currentBlend == otherPass) {
        // The new pass starts from the other pass's last result.
        otherPass->switchTexture();
        draw(otherPass->currentTexture(), field->currentTexture());
    } else {
        draw(currentModifiedTexture, field->currentTexture());
    }
    currentBlend = field;
    primePass(field);
    linkPass(field);
}

void MetalCanvasView::resetReshape() {
    if (!hasPicture()) return;
    show(currentModifiedTexture);
    const auto* reshape = currentReshapePass();
    if (!reshape) return;
    const bool refining = currentBlend == refineBlend_;
    currentBlend.reset();
    if (refining) activateReshape(ReshapeType::REFINE, ReshapeType::RESHAPE_1);
    else activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    clearUndoHistory();
    updateUIState(*pbUndoManager());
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
    releaseMakeupPasses();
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
    if (!currentBlend || !pbUndoManager()->canUndo()) return;
    autoRetouchDeactive = 0;
    draw(currentBlend->blenedTexture(), currentModifiedTexture);
    deactivateTools();
    setZoomScale(zoomScale());
    clearUndoHistory();
    clearStroke();
}

void MetalCanvasView::discardChanges() {
    std::fill_n(sliderList.begin(), 4, 0.0f);
    if (hasPicture()) show(currentModifiedTexture);
    deactivateTools();
    setZoomScale(zoomScale());
    clearUndoHistory();
    clearStroke();
}

}  // namespace pellix
