#pragma once
#include <memory>
#include <vector>

#include "face/BasicDrawer.hpp"
#include "face/BasicRenderingCanvas.hpp"

namespace pellix {

// Draws a window of the shown picture around the brush into the loupe, at one pixel a point.
class MagnifyingMetalView : public BasicRenderingCanvas {
public:
    explicit MagnifyingMetalView(core::Rect2D frame);

    std::shared_ptr<BasicDrawer> basicDrawer = std::make_shared<BasicDrawer>();
    std::vector<float> textureCoordinate, vertexCoordinate;

    // The window centred on the brush point (x, y, in the drawing surface's points) spans 2.84
    // brush diameters, upright; widthOffset and heightOffset are 1 / the surface's width and height.
    // Values that are not finite draw nothing, and so does a missing drawable.
    void render(const gpu::TexturePtr& texture, double x, double y, float widthOffset, float heightOffset,
                float brushSizeInPixel);
};

// The loupe: a rounded frame over a see-through backdrop, showing the magnified picture with a
// disc marking the brush in its middle.
class MagnifyingView : public ui::View {
public:
    explicit MagnifyingView(core::Rect2D frame);

    std::shared_ptr<MagnifyingMetalView> drawingView;

    void layoutSubviews() override;
};

}  // namespace pellix
