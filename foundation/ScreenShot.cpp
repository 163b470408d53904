/*
 * Draws a view's layer through the compositor at the main screen's scale and wraps the pixels in
 * an image with that same scale.
 */
#include "foundation/ScreenShot.hpp"

#include "platform/ui/Compositor.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {

ScreenShot& ScreenShot::sharedInstance() {
    // Left undestroyed, so it stays usable during program exit.
    static ScreenShot* instance = new ScreenShot();
    return *instance;
}

img::ImagePtr ScreenShot::renderImageFromView(const ui::View& view, const core::Rect2D& rect) const {
    const double scale = ui::Screen::main().scale();
    auto pixels = ui::Compositor::render(view.layer(), scale, {view.bounds().origin, rect.size}, true);
    return pixels ? img::Image::make(std::move(*pixels), scale) : nullptr;
}

}  // namespace pellix
