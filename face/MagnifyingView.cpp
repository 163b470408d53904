/*
 * Builds the loupe from layers stacked in the order they are added: an optional backdrop, the
 * canvas with the enlarged picture, and a translucent disc on top. The canvas turns a brush point
 * and size into a window of texture coordinates and hands it to its drawer with a quad over the
 * whole surface. Subviews are placed once, from the bounds at construction.
 */
#include "face/MagnifyingView.hpp"

#include <algorithm>
#include <cmath>

#include "foundation/ImageHelpers.hpp"
#include "platform/ui/ImageView.hpp"

namespace pellix {

MagnifyingMetalView::MagnifyingMetalView(core::Rect2D frame) : BasicRenderingCanvas(frame) {}

void MagnifyingMetalView::render(const gpu::TexturePtr& texture, double x, double y, float widthOffset,
                                 float heightOffset, float brushSizeInPixel) {
    const float cu = static_cast<float>(x * widthOffset), cv = static_cast<float>(y * heightOffset);
    // Half the window: a brush of 20 on a surface 400 wide gives 20 / 400 × 1.42 = 0.071 to either
    // side of the centre.
    const float hu = widthOffset * brushSizeInPixel * 1.42f, hv = heightOffset * brushSizeInPixel * 1.42f;
    if (!texture || !std::isfinite(cu) || !std::isfinite(cv) || !std::isfinite(hu) || !std::isfinite(hv)) return;
    vertexCoordinate = {-1, -1, 1, -1, -1, 1, 1, 1};
    // The corners follow the vertices: bottom left, bottom right, top left, top right. The bottom
    // takes the larger v because texture rows count downwards while clip-space y points up.
    textureCoordinate = {cu - hu, cv + hv, cu + hu, cv + hv, cu - hu, cv - hv, cu + hu, cv - hv};
    const auto drawable = nextDrawable();
    if (!drawable) return;
    basicDrawer->draw(texture, drawable->texture(), drawable, vertexCoordinate, textureCoordinate, nullptr, 1.0f);
}

MagnifyingView::MagnifyingView(core::Rect2D frame) : ui::View(frame) {
    if (auto backdrop = zvr_imageWithName("transparentshow")) {
        auto checks = std::make_shared<ui::ImageView>(core::Rect2D{{0, 0}, backdrop->size()}, backdrop);
        checks->setContentMode(ui::ContentMode::scaleAspectFill);
        addSubview(checks);
    }
    const core::Rect2D b = bounds();
    drawingView = std::make_shared<MagnifyingMetalView>(b);
    drawingView->setBackgroundColor(ui::Color::clear());
    addSubview(drawingView);

    const double side = std::min(b.width(), b.height()) / 3;
    auto disc = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {side, side}});
    disc->setCenter({b.midX(), b.midY()});
    disc->setBackgroundColor(ui::Color::white().withAlpha(0.5));
    disc->layer().setCornerRadius(side / 2);
    disc->layer().setBorderWidth(side);
    disc->layer().setBorderColor(ui::Color::white());
    disc->setAlpha(0.5);
    addSubview(disc);
}

void MagnifyingView::layoutSubviews() {
    layer().setBorderWidth(1);
    layer().setBorderColor(ui::Color::white());
    layer().setCornerRadius(13);
    setClipsToBounds(true);
}

}  // namespace pellix
