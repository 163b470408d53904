#pragma once

namespace pellix::ui {

// A colour of the interface: straight (not premultiplied) red, green, blue, alpha in 0…1.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const Color&) const = default;

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
};

}  // namespace pellix::ui
