/*
 * Draws the placed accessory into a drawable while touching as few pixels as it can. Each draw
 * turns the four corners into a pixel box, joins it with the box last recorded for the same
 * texture, and limits the render pass to the result. The record in drawnInto_ is what makes the
 * partial redraw correct, so it has to match what was really drawn into each texture.
 */
#include "effects/AccessoriesBlend_Metal.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Fatal.hpp"

namespace pellix {

AccessoriesBlend_Metal::AccessoriesBlend_Metal(core::Size2D size, std::string vertexFunction,
                                               std::string fragmentFunction)
    : BaseBlend_Metal(std::move(vertexFunction), std::move(fragmentFunction), size) {}

void AccessoriesBlend_Metal::initialise() {
    BaseBlend_Metal::initialise();
    // Running this again replaces a mask given earlier through setBrushTexture.
    brushTexture = resources->getTextureOf(size);
}

void AccessoriesBlend_Metal::setControlCompressed(int index, double x, double y) {
    // The array holds eight floats, two per corner: index 3 writes elements 6 and 7, the last
    // ones.
    if (index < 0 || index > 3) return;
    controlLocationCompressed[2 * index] = static_cast<float>(x);
    controlLocationCompressed[2 * index + 1] = static_cast<float>(y);
}

void AccessoriesBlend_Metal::setSlider(float opacity) { sliderValueOpacity = opacity; }

void AccessoriesBlend_Metal::setBrushTexture(const gpu::TexturePtr& texture) { brushTexture = texture; }

void AccessoriesBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&) {}

gpu::Region AccessoriesBlend_Metal::placementBounds(int width, int height) const {
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int i = 0; i < 8; ++i) {
        const double c = controlLocationCompressed[i];
        // One NaN or infinite coordinate gives an empty region, which areaToRedraw takes as
        // nothing placed.
        if (!std::isfinite(c)) return {};
        // Even elements are x and odd ones y, so i % 2 selects the axis.
        lo[i % 2] = std::min(lo[i % 2], c);
        hi[i % 2] = std::max(hi[i % 2], c);
    }
    // Normalised to pixels, with two pixels more each side than the filtering reaches.
    const auto pixel = [](double t, int size) { return std::clamp((t + 1) * size / 2, -4.0, size + 4.0); };
    // With a width of 100 and corners from -0.5 to 0.5, the edges fall at 25 and 75 and widen to
    // 23 and 77. The clamp in pixel keeps far-off corners within what an int can hold before the
    // cast.
    const int x0 = static_cast<int>(std::floor(pixel(lo[0], width))) - 2;
    const int x1 = static_cast<int>(std::ceil(pixel(hi[0], width))) + 2;
    const int y0 = static_cast<int>(std::floor(pixel(lo[1], height))) - 2;
    const int y1 = static_cast<int>(std::ceil(pixel(hi[1], height))) + 2;
    return gpu::Region{x0, y0, x1 - x0, y1 - y0}.clippedTo(width, height);
}

gpu::Region AccessoriesBlend_Metal::areaToRedraw(const gpu::Drawable& drawable, gpu::Region placed) {
    const gpu::TexturePtr& target = drawable.texture();
    const gpu::Region whole{0, 0, target->width(), target->height()};
    // Textures that no longer exist are dropped first, which keeps the list from growing as
    // drawables are replaced.
    std::erase_if(drawnInto_, [](const DrawnInto& d) { return d.texture.expired(); });
    auto known = std::find_if(drawnInto_.begin(), drawnInto_.end(),
                              [&](const DrawnInto& d) { return d.texture.lock() == target; });
    // Nothing is known about the contents of a texture met for the first time, so it is entered as
    // covered entirely and its first frame draws all of it.
    if (known == drawnInto_.end()) known = drawnInto_.insert(drawnInto_.end(), {target, whole});
    const gpu::Region redraw = drawable.redrawArea().clippedTo(whole.width, whole.height);
    const bool wholeRedrawn = redraw.x == 0 && redraw.y == 0 && redraw.width == whole.width && redraw.height == whole.height;
    // A drawable that keeps part of the frame on screen holds pixels this pass did not put there.
    gpu::Region area = whole;
    if (wholeRedrawn) {
        const gpu::Region before = known->placed;
        if (before.isEmpty()) area = placed;
        else if (placed.isEmpty()) area = before;
        else {
            // The smallest box around both places, so the old accessory is erased in the same
            // draw: x 10 to 30 joined with x 25 to 45 gives x 10 and width 35.
            const int x0 = std::min(before.x, placed.x), y0 = std::min(before.y, placed.y);
            const int x1 = std::max(before.x + before.width, placed.x + placed.width);
            const int y1 = std::max(before.y + before.height, placed.y + placed.height);
            area = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    // Stored after the old box has been used, and also when the whole texture is redrawn, since
    // everything outside the new box is then transparent black.
    known->placed = placed;
    return area;
}

void AccessoriesBlend_Metal::drawWithTexture(const gpu::TexturePtr&, const gpu::TexturePtr&,
                                             const std::shared_ptr<gpu::Drawable>& drawable) {
    if (!drawable) return;
    if (!pipelineState) core::fatal("AccessoriesBlend: no render pipeline state");
    const auto opacity = resources->getBufferFrom(sliderValueOpacity);
    const auto corners = resources->getBufferFrom(controlLocationCompressed);
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "AccessoriesBlend CommandBuffer";
    gpu::RenderPassDescriptor pass;
    pass.texture = drawable->texture();
    // The draw covers its whole area and writes transparent black around the accessory: the clear
    // the area would otherwise get first is left out, which saves writing it twice. Outside the
    // area the texture already holds transparent black.
    pass.loadAction = gpu::LoadAction::dontCare;
    // areaToRedraw also records the new placement, so call it once per draw and follow it with the
    // draw it describes.
    pass.renderArea = areaToRedraw(*drawable, placementBounds(drawable->texture()->width(), drawable->texture()->height()));
    auto encoder = buffer->renderCommandEncoder(pass);
    if (!encoder) core::fatal("AccessoriesBlend: no render command encoder");
    encoder->setRenderPipelineState(pipelineState);
    encoder->setVertexBuffer(resources->standardVertexBuffer, 0, 0);
    encoder->setVertexBuffer(resources->standardTextureBuffer, 0, 1);
    encoder->setFragmentTexture(currentTexture(), 0);
    encoder->setFragmentTexture(brushTexture, 1);
    encoder->setFragmentBuffer(corners, 0, 0);
    encoder->setFragmentBuffer(opacity, 0, 1);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    // Presentation is scheduled on the command buffer, so it has to come before the commit.
    buffer->presentDrawable(drawable);
    buffer->commit();
}

}  // namespace pellix
