/*
 * Converts colours between gamma-encoded RGB, XYZ, L*a*b* and its cylindrical form, and blends two
 * colours of one type. The conversions form a chain, RGB to XYZ to L*a*b* to LCH and back, and
 * longer ones are built from the neighbouring steps. Alpha passes through each conversion
 * unchanged, and nothing is clamped on the way.
 */
#include "face/ColorSpaces.hpp"

#include <cmath>
#include <numbers>

namespace pellix {
namespace {

// The D65 white with Y normalised to 1.
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
// The two branches of labF meet at the threshold: the cube root of 0.008856 and 7.787036 *
// 0.008856 + 0.137931 are both about 0.2069. Changing one constant alone would open a step there.
constexpr double kLabThreshold = 0.008856, kLabSlope = 7.787036, kLabOffset = 0.137931;

// sRGB companding, keeping the sign of components outside 0…1.
double decode(double v) {
    const double u = std::abs(v);
    // The limits here and in encode are one point seen from both sides: 0.04045 / 12.92 is about
    // 0.0031308. The power is taken of the absolute value because a negative base would give NaN.
    const double linear = u > 0.04045 ? std::pow((u + 0.055) / 1.055, 2.4) : u / 12.92;
    return v > 0 ? linear : -linear;
}

double encode(double v) {
    const double u = std::abs(v);
    const double encoded = u > 0.0031308 ? 1.055 * std::pow(u, 1 / 2.4) - 0.055 : 12.92 * u;
    return v > 0 ? encoded : -encoded;
}

double labF(double t) { return t > kLabThreshold ? std::cbrt(t) : kLabSlope * t + kLabOffset; }

double labG(double f) {
    const double cube = f * f * f;
    // Testing the cube lets the inverse switch branches at the same threshold as labF. Negative
    // values take the straight line in both directions.
    return cube > kLabThreshold ? cube : (f - kLabOffset) / kLabSlope;
}

// The shared linear interpolation of the three types of four plain components.
template <class Color, double Color::*A, double Color::*B, double Color::*C>
Color lerped(const Color& self, const Color& other, double t) {
    const auto at = [&](double Color::*m) { return self.*m + (other.*m - self.*m) * t; };
    Color out = self;
    out.*A = at(A);
    out.*B = at(B);
    out.*C = at(C);
    out.alpha = at(&Color::alpha);
    return out;
}

}  // namespace

XYZColor RGBColor::toXYZ() const {
    const double R = decode(r), G = decode(g), B = decode(b);
    // Each row sums to the white point's component, for example 0.4124564 + 0.3575761 + 0.1804375
    // = 0.95047. White therefore comes out of toLAB with L = 100 and a and b about 0; the matrix
    // and the white must change together.
    return {0.4124564 * R + 0.3575761 * G + 0.1804375 * B, 0.2126729 * R + 0.7151522 * G + 0.072175 * B,
            0.0193339 * R + 0.119192 * G + 0.9503041 * B, alpha};
}
LABColor RGBColor::toLAB() const { return toXYZ().toLAB(); }
LCHColor RGBColor::toLCH() const { return toLAB().toLCH(); }
RGBColor RGBColor::lerp(const RGBColor& other, double t) const {
    return lerped<RGBColor, &RGBColor::r, &RGBColor::g, &RGBColor::b>(*this, other, t);
}

RGBColor XYZColor::toRGB() const {
    const double R = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double G = -0.969266 * x + 1.8760108 * y + 0.041556 * z;
    const double B = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return {encode(R), encode(G), encode(B), alpha};
}
LABColor XYZColor::toLAB() const {
    const double fx = labF(x / kXn), fy = labF(y / kYn), fz = labF(z / kZn);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz), alpha};
}
LCHColor XYZColor::toLCH() const { return toLAB().toLCH(); }
XYZColor XYZColor::lerp(const XYZColor& other, double t) const {
    return lerped<XYZColor, &XYZColor::x, &XYZColor::y, &XYZColor::z>(*this, other, t);
}

XYZColor LABColor::toXYZ() const {
    const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    return {kXn * labG(fx), kYn * labG(fy), kZn * labG(fz), alpha};
}
RGBColor LABColor::toRGB() const { return toXYZ().toRGB(); }
LCHColor LABColor::toLCH() const {
    double h = std::atan2(b, a) * kDegreesPerRadian;
    if (h < 0) h += 360;
    return {l, std::sqrt(a * a + b * b), h, alpha};
}
LABColor LABColor::lerp(const LABColor& other, double t) const {
    return lerped<LABColor, &LABColor::l, &LABColor::a, &LABColor::b>(*this, other, t);
}

LABColor LCHColor::toLAB() const {
    const double theta = h / kDegreesPerRadian;
    return {l, c * std::cos(theta), c * std::sin(theta), alpha};
}
XYZColor LCHColor::toXYZ() const { return toLAB().toXYZ(); }
RGBColor LCHColor::toRGB() const { return toLAB().toXYZ().toRGB(); }
LCHColor LCHColor::lerp(const LCHColor& other, double t) const {
    // Brings the hue difference into -180 up to but not including 180. From 350 to 10 it is -340,
    // then 200 after the inner steps, then d = 20; halfway the hue is 350 + 10 + 360 = 720, which
    // wraps to 0. Exactly opposite hues go downwards.
    const double d = std::fmod(std::fmod(other.h - h, 360) + 540, 360) - 180;
    return {l + (other.l - l) * t, c + (other.c - c) * t, std::fmod(h + d * t + 360, 360),
            alpha + (other.alpha - alpha) * t};
}

std::optional<RGBColor> rgbColor(const ui::Color& color) {
    // The optional is filled for every input.
    return RGBColor{color.red, color.green, color.blue, color.alpha};
}

}  // namespace pellix
