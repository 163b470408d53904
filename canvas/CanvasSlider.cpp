// Slider values: the slider path to the current pass, the begin and end of sliding, and the
// face-reshape memory per face and feature.
#include <algorithm>
#include <cmath>

#include "canvas/MetalCanvasView.hpp"

namespace pellix {
namespace {
// Every tool's slider value lies within -1 … 1; values that are not numbers are ignored.
std::optional<float> sliderValueIn(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    return static_cast<float>(std::clamp(value, -1.0, 1.0));
}
}  // namespace

void MetalCanvasView::setSliderValue(double value) {
    const auto v = sliderValueIn(value);
    // Heal and smoothing take their strength from the stroke, not from the slider.
    if (!v || !currentBlend || currentInpaintPass() || !hasPicture()) return;
    if (const auto filterFed = std::dynamic_pointer_cast<FxlaneBlend_Metal>(currentBlend))
        filterFed->setFilterIntensityValue(*v);
    setFaceReshapeValue(*v);
    reapplyMakeupModel();
    brushShader()->setBrushDrawnTextureIntensity(*v);
    renderCurrentBlend();
}

void MetalCanvasView::setIntensity(double value) {
    const auto v = sliderValueIn(value);
    if (!v || !currentBlend || currentBlend == inpaintBlend_ || !hasPicture()) return;
    if (const auto filterFed = std::dynamic_pointer_cast<FxlaneBlend_Metal>(currentBlend))
        filterFed->setFilterIntensityValue(*v);
    brushShader()->setBrushDrawnTextureIntensity(*v);
    blendCurrentPass();
}

void MetalCanvasView::settingIntensityValueDidBegin() {
    const auto delegate = canvasViewDelegate.lock();
    if (!delegate || !delegate->isCanvasSlidingEnabled()) return;
    if (currentBlend) pbUndoManager()->recordSnapshot();
    // The previous change joins the face-reshape memory now; the one beginning stays the last.
    if (currentFacePass()) faceReshapeMemory.beginChange();
}

void MetalCanvasView::settingIntensityValueDidEnd() {
    const auto delegate = canvasViewDelegate.lock();
    if (!delegate || !delegate->isCanvasEditingEnabled() || !hasPicture()) return;
    registerUndoState();
}

}  // namespace pellix
