/*
 * Keeps the base track's horizontal extent and replaces only its height and vertical position.
 */
#include "foundation/CustomSlider.hpp"

namespace pellix {

core::Rect2D CustomSlider::trackRect(const core::Rect2D& bounds) const {
    core::Rect2D track = ui::Slider::trackRect(bounds);
    track.size.height = 4;
    // Bounds 34 high give 15, leaving 15 below.
    track.origin.y = (bounds.height() - 4) / 2;
    return track;
}

}  // namespace pellix
