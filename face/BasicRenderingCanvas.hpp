#pragma once
#include <memory>

#include "platform/gpu/Drawable.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// A view that shows GPU output through a drawable layer of its own size (one pixel a point), with
// a redraw hook that runs at its first layout. Main thread only.
class BasicRenderingCanvas : public ui::View {
public:
    explicit BasicRenderingCanvas(core::Rect2D frame);

    // The view's drawable surface, set up at construction.
    std::shared_ptr<gpu::DrawableLayer> drawingLayer;
    bool isInitialized = false;

    // Redraws the surface; nothing here.
    virtual void draw() {}
    using ui::View::draw;
    // The surface's next frame, or none before the first layout (or at an empty size).
    std::shared_ptr<gpu::Drawable> nextDrawable();

    void layoutSubviews() override;

private:
    void setupLayer();
    void matchDrawableToBounds();
};

}  // namespace pellix
