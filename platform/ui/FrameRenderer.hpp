#pragma once
#include <optional>
#include <vector>

#include "platform/image/Bitmap.hpp"
#include "platform/ui/DisplayList.hpp"

namespace pellix::ui {

class View;

// The frames a host shows of one view, one after another, opaque: each is drawn only where what
// the view shows differs from the frame before (a playing video redraws its card, not the
// screen); the other pixels are kept from that frame, or moved with a scrolled layer's content.
// Main thread only.
class FrameRenderer {
public:
    // The view's next frame at `scale` pixels a point; none for a view of no area. It stays valid,
    // and is changed in place, until the next call.
    const img::Bitmap* render(const View& view, double scale);
    // How many frames the hosts have drawn so far, counting the one being drawn: a layer whose
    // content was asked for while the count stood at n was seen in frame n.
    static unsigned long long framesRendered();

    // The device pixels the last frame drew afresh (not those it moved).
    const std::vector<raster::IRect>& drawn() const { return drawn_; }
    // Whether the last frame differs from the one before: pixels drawn afresh or moved.
    bool changed() const { return moved_.has_value() || !drawn_.empty(); }
    // Where the last frame differs from the one before: the pixels drawn afresh, and those moved.
    std::vector<raster::IRect> changedRegions() const;

private:
    std::optional<DisplayList> shown_;
    img::Bitmap frame_;
    double scale_ = 0;
    std::vector<raster::IRect> drawn_;
    std::optional<raster::IRect> moved_;  // the area whose pixels moved
};

}  // namespace pellix::ui
