/*
 * Draws a view into a bitmap and wraps that as a shared image.
 */
#include "render/ViewRendering.hpp"

#include "platform/ui/Compositor.hpp"

namespace pellix {

std::shared_ptr<img::Image> renderedImage(const ui::View& view) {
    auto bitmap = ui::Compositor::render(view, 1.0);
    // Must precede the dereference below; callers get null.
    if (!bitmap) return nullptr;
    return img::Image::make(std::move(*bitmap), 1.0, img::Orientation::up);
}

}  // namespace pellix
