#pragma once
#include <optional>

#include "platform/image/Image.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

// Renders view trees into pictures.
class Compositor {
public:
    // The view and its subviews over a transparent bitmap of floor(bounds × scale) pixels;
    // none for a view of no area.
    static std::optional<img::Bitmap> render(const View& view, double scale);
    // Draws `source` over `target` with source-over compositing into the pixel rectangle
    // (x, y, width, height), resampling when the sizes differ.
    static void drawBitmap(img::Bitmap& target, const img::Bitmap& source, int x, int y, int width, int height,
                           double opacity = 1);
};

}  // namespace pellix::ui
