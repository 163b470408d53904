/*
 * Fits a screen into a window at the smaller of the two possible scales, and converts positions
 * both ways through the window's pixels.
 */
#include "platform/host/Letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace pellix::host {

Letterbox Letterbox::fit(core::Size2D screen, std::pair<int, int> window, std::pair<int, int> pixels) {
    Letterbox box;
    const auto [units, unitsHigh] = window;
    const auto [across, down] = pixels;
    // Written as a negation so that a NaN size is refused too. The default box returned has scales
    // of 1, so conversions never divide by zero through it.
    if (!(screen.width > 0 && screen.height > 0) || units <= 0 || unitsHigh <= 0 || across <= 0 || down <= 0) return box;
    box.pixelsPerUnitX = static_cast<double>(across) / units;
    box.pixelsPerUnitY = static_cast<double>(down) / unitsHigh;
    // A 400 × 800 screen in 1000 × 1000 pixels gets min(2.5, 1.25) = 1.25: a frame of 500 × 1000
    // with left = 250.
    box.pixelsPerPoint = std::min(across / screen.width, down / screen.height);
    // The frame's size as the compositor gives it for that scale, which never exceeds the window.
    box.width = static_cast<int>(std::floor(screen.width * box.pixelsPerPoint + 1e-9));
    // The small addition keeps a product that rounding left just under a whole number from losing
    // a pixel.
    box.height = static_cast<int>(std::floor(screen.height * box.pixelsPerPoint + 1e-9));
    box.left = (across - box.width) / 2;
    box.top = (down - box.height) / 2;
    return box;
}

core::Point2D Letterbox::toPoints(double x, double y) const {
    // Positions over the bars are not clamped: they give points outside the screen.
    return {(x * pixelsPerUnitX - left) / pixelsPerPoint, (y * pixelsPerUnitY - top) / pixelsPerPoint};
}

std::pair<double, double> Letterbox::toWindow(core::Point2D point) const {
    return {(point.x * pixelsPerPoint + left) / pixelsPerUnitX, (point.y * pixelsPerPoint + top) / pixelsPerUnitY};
}

}  // namespace pellix::host
