// The tool passes on the canvas: the common steps of a tool change, drawing the current pass,
// the brush settings tools make, and the operations that end a tool.
#include <algorithm>

#include "canvas/MetalCanvasView.hpp"

namespace pellix {

void MetalCanvasView::startPass(const std::shared_ptr<BaseBlend_Metal>& pass) {
    draw(currentModifiedTexture, pass->currentTexture());
    currentBlend = pass;
}

void MetalCanvasView::primePass(const std::shared_ptr<BaseBlend_Metal>& pass) {
    draw(pass->currentTexture(), pass->blenedTexture());
}

void MetalCanvasView::linkPass(const std::shared_ptr<BaseBlend_Metal>& pass) { pbUndoManager()->currentBlend = pass; }

void MetalCanvasView::clearStroke() {
    if (const auto brush = brushShader()) {
        resources.clearTextureWithTexture(brush->brushDrawnTexture);
        resources.clearTextureWithTexture(brush->brushDrawnTexTemp);
    }
}

void MetalCanvasView::blendCurrentPass() {
    if (currentBlend && hasPicture()) currentBlend->drawWithTexture(currentModifiedTexture, brushShader()->brushDrawnTexture);
}

void MetalCanvasView::renderCurrentBlend() {
    if (!currentBlend || !hasPicture()) return;
    blendCurrentPass();
    show(currentBlend->blenedTexture());
}

void MetalCanvasView::setEraseMode(bool on) {
    if (const auto brush = brushShader()) brush->setBrushingMode(on ? BrushingModeErasing : BrushingModeBrushing);
}

int MetalCanvasView::drawingMode() {
    const auto brush = brushShader();
    return brush ? brush->brushingMode() : BrushingModeBrushing;
}

void MetalCanvasView::setBrushColor(double red, double green, double blue) {
    if (const auto brush = brushShader())
        brush->setBrushColor(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

void MetalCanvasView::deactivateTools() { currentBlend.reset(); }

bool MetalCanvasView::resetFaceState() {
    currentFaceIndex = 0;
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
