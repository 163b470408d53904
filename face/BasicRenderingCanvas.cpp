/*
 * Keeps a drawable layer as large as the view and hands out frames once the first layout has
 * happened.
 */
#include "face/BasicRenderingCanvas.hpp"

#include <cmath>

namespace pellix {

BasicRenderingCanvas::BasicRenderingCanvas(core::Rect2D frame) : ui::View(frame) { setupLayer(); }

void BasicRenderingCanvas::setupLayer() {
    drawingLayer = std::make_shared<gpu::DrawableLayer>();
    matchDrawableToBounds();
    layer().setDrawableLayer(drawingLayer);
}

void BasicRenderingCanvas::matchDrawableToBounds() {
    const core::Size2D size = bounds().size;
    const auto pixels = [](double points) {
        // A side of 320.5 becomes 320; one below 1, above 32768 or not finite becomes 0, which
        // also keeps the cast to int in range.
        return std::isfinite(points) && points >= 1 && points <= 1 << 15 ? static_cast<int>(points) : 0;
    };
    drawingLayer->setDrawableSize(pixels(size.width), pixels(size.height));
}

std::shared_ptr<gpu::Drawable> BasicRenderingCanvas::nextDrawable() {
    return isInitialized ? drawingLayer->nextDrawable() : nullptr;
}

void BasicRenderingCanvas::layoutSubviews() {
    matchDrawableToBounds();
    if (isInitialized) return;
    // Set before `draw`, so that an override can already get a frame from `nextDrawable`.
    isInitialized = true;
    draw();
}

}  // namespace pellix
