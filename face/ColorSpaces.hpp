#pragma once
#include <cstdint>
#include <optional>

#include "platform/ui/Color.hpp"

namespace pellix {

struct XYZColor;
struct LABColor;
struct LCHColor;

// Gamma-encoded sRGB, nominally 0…1; values outside are carried through every conversion.
struct RGBColor {
    double r = 0, g = 0, b = 0, alpha = 1;

    XYZColor toXYZ() const;
    LABColor toLAB() const;
    LCHColor toLCH() const;
    ui::Color color() const { return {r, g, b, alpha}; }
    // t = 0 gives this colour, t = 1 the other; every component, alpha too, moves linearly.
    RGBColor lerp(const RGBColor& other, double t) const;
};

// CIE XYZ under D65 with the white's Y normalised to 1.
struct XYZColor {
    double x = 0, y = 0, z = 0, alpha = 1;

    RGBColor toRGB() const;
    LABColor toLAB() const;
    LCHColor toLCH() const;
    XYZColor lerp(const XYZColor& other, double t) const;
};

// CIE L*a*b*, L in 0…100.
struct LABColor {
    double l = 0, a = 0, b = 0, alpha = 1;

    XYZColor toXYZ() const;
    RGBColor toRGB() const;
    LCHColor toLCH() const;
    LABColor lerp(const LABColor& other, double t) const;
};

// L*a*b* in cylindrical form: chroma c ≥ 0 and hue h in degrees, 0 ≤ h < 360.
struct LCHColor {
    double l = 0, c = 0, h = 0, alpha = 1;

    LABColor toLAB() const;
    XYZColor toXYZ() const;
    RGBColor toRGB() const;
    // The hue takes the shorter way round the circle.
    LCHColor lerp(const LCHColor& other, double t) const;
};

// A platform colour's components; our colours always have RGB components.
std::optional<RGBColor> rgbColor(const ui::Color& color);

// One packed pixel; its channel order is the bytes B, G, R, A from the lowest, as our pixels lie
// in memory.
struct RGBA32 {
    std::uint32_t color = 0;
    bool operator==(const RGBA32&) const = default;
};

}  // namespace pellix
