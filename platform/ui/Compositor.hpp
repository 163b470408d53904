#pragma once
#include <optional>

#include "platform/core/Geometry.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/ui/DisplayList.hpp"

namespace pellix::ui {

class Layer;
class View;

// Renders layer trees into pictures: backgrounds, borders and shadows, contents pictures, GPU
// drawables, what views draw themselves, gradients and backdrops, under transforms, opacity and
// clipping, with what animations show at this moment.
class Compositor {
public:
    // What rendering a region of a layer draws, recorded for a bitmap of width × height pixels.
    struct Recording {
        DisplayList list;
        int width = 0, height = 0;
    };
    // As `render` records it; none for a region of no pixels.
    static std::optional<Recording> record(const Layer& layer, double scale, const core::Rect2D& region);

    // The view and its subviews in the view's own coordinates over a transparent bitmap of
    // floor(bounds × scale) pixels (over black when opaque); none for a view of no area.
    static std::optional<img::Bitmap> render(const View& view, double scale, bool opaque = false);
    // A region of the layer's own coordinates; none for a region of no pixels.
    static std::optional<img::Bitmap> render(const Layer& layer, double scale, const core::Rect2D& region,
                                             bool opaque = false);
};

}  // namespace pellix::ui
