#pragma once
#include "platform/core/Geometry.hpp"

namespace pellix::ui {

// Distances in points inwards from each edge of a rectangle.
struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;

    core::Rect2D inset(const core::Rect2D& r) const {
        return {{r.origin.x + left, r.origin.y + top},
                {std::max(0.0, r.size.width - left - right), std::max(0.0, r.size.height - top - bottom)}};
    }
};

}  // namespace pellix::ui
