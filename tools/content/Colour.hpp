#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace pellix::tools {

// A gamma-encoded sRGB colour, each channel nominally 0…1.
struct Rgb {
    double r = 0, g = 0, b = 0;

    friend Rgb operator+(Rgb a, Rgb c) { return {a.r + c.r, a.g + c.g, a.b + c.b}; }
    friend Rgb operator-(Rgb a, Rgb c) { return {a.r - c.r, a.g - c.g, a.b - c.b}; }
    friend Rgb operator*(Rgb a, double s) { return {a.r * s, a.g * s, a.b * s}; }
    friend Rgb operator*(Rgb a, Rgb c) { return {a.r * c.r, a.g * c.g, a.b * c.b}; }
};

inline double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline Rgb clamp01(Rgb c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b)}; }
inline Rgb mix(Rgb a, Rgb b, double t) { return a + (b - a) * t; }
inline double luma(Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }
inline double smoothstep(double edge0, double edge1, double x) {
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// "RRGGBB", as the catalogue records write colour codes.
Rgb fromHex(std::string_view hex);
std::string toHex(Rgb colour);
// Hue in degrees, saturation and value 0…1.
Rgb fromHSV(double hue, double saturation, double value);

}  // namespace pellix::tools
