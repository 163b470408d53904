#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace pellix::ui {

// A colour of the interface: straight (not premultiplied) red, green, blue, alpha in 0…1.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const Color&) const = default;

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color gray(double white, double alpha = 1) { return {white, white, white, alpha}; }
    // The platform's tint blue, used where a control has no colour of its own.
    static Color systemBlue() { return {0, 122 / 255.0, 1, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }

    // The colour as the compositor blends it: premultiplied bytes in B, G, R, A order.
    std::array<std::uint8_t, 4> premultipliedBGRA(double opacity = 1) const {
        const double a = std::clamp(alpha * opacity, 0.0, 1.0);
        auto byte = [&](double c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * a * 255)); };
        return {byte(blue), byte(green), byte(red), static_cast<std::uint8_t>(std::lround(a * 255))};
    }
};

}  // namespace pellix::ui
