#pragma once
#include <utility>

#include "platform/core/Geometry.hpp"

namespace pellix::host {

// Where the screen is shown in a desktop window of any size: scaled evenly to fit, centred, with
// bars where the window's shape differs from the screen's. The window has a size in its own
// units (those of pointer positions) and in pixels (more of them on a high-density display).
struct Letterbox {
    // For a screen of `screen` points in a window of `window` units and `pixels` pixels.
    static Letterbox fit(core::Size2D screen, std::pair<int, int> window, std::pair<int, int> pixels);

    double pixelsPerPoint = 1;
    // The frame's top-left corner and size in the window's pixels: the screen drawn at
    // `pixelsPerPoint` (as the compositor sizes it), centred.
    int left = 0, top = 0, width = 0, height = 0;
    double pixelsPerUnitX = 1, pixelsPerUnitY = 1;

    // A window position (its units) as a point of the screen, and back.
    core::Point2D toPoints(double x, double y) const;
    std::pair<double, double> toWindow(core::Point2D point) const;
};

}  // namespace pellix::host
