/*
 * Measures how far apart two L*a*b* colours are, by three separate formulas that share no state.
 * The angle helpers serve ciede2000 alone, whose constants are in degrees. cie94 returns a square
 * while the other two return a distance, so their results must not be mixed.
 */
#include "face/ColorDifference.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pellix {
namespace {

constexpr double kPi = std::numbers::pi;
double radians(double degrees) { return degrees * kPi / 180; }
double degrees(double radians) { return radians * 180 / kPi; }

// The hue angle in degrees, 0 ≤ h < 360; 0 for a neutral colour.
double hueOf(double a, double b) {
    if (a == 0 && b == 0) return 0;
    const double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
}

}  // namespace

double ColorDifference::cie94(const LABColor& reference, const LABColor& other) {
    const double dL = reference.l - other.l;
    const double c1 = std::hypot(reference.a, reference.b), c2 = std::hypot(other.a, other.b);
    const double dC = c1 - c2;
    const double da = reference.a - other.a, db = reference.b - other.b;
    // Rounding can leave the hue term a hair below zero for nearly equal colours.
    const double dH2 = std::max(0.0, da * da + db * db - dC * dC);
    // Only the reference's chroma sets the weights, so swapping the arguments can change the
    // result. At c1 = 40 the chroma step is divided by 2.8 and the hue step by 1.6.
    const double sC = 1 + 0.045 * c1, sH = 1 + 0.015 * c1;
    return dL * dL + (dC / sC) * (dC / sC) + dH2 / (sH * sH);
}

double ColorDifference::cie76(const LABColor& first, const LABColor& second) {
    const double dL = first.l - second.l, da = first.a - second.a, db = first.b - second.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

double ColorDifference::ciede2000(const LABColor& first, const LABColor& second) {
    const double c1 = std::hypot(first.a, first.b), c2 = std::hypot(second.a, second.b);
    const double meanC7 = std::pow((c1 + c2) / 2, 7);
    // g approaches 0.5 near grey and 0 at high chroma. It stretches a but not b, so chroma and hue
    // are taken anew below.
    const double g = 0.5 * (1 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7))));
    const double a1 = first.a * (1 + g), a2 = second.a * (1 + g);
    const double cp1 = std::hypot(a1, first.b), cp2 = std::hypot(a2, second.b);
    const double hp1 = hueOf(a1, first.b), hp2 = hueOf(a2, second.b);

    const double dL = second.l - first.l, dC = cp2 - cp1;
    double dh = 0;
    // A neutral colour has no hue, so dh stays 0. Otherwise it is wrapped to the shorter way
    // round: hues 350 and 10 give -340, then 20.
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));

    const double meanL = (first.l + second.l) / 2, meanCp = (cp1 + cp2) / 2;
    double meanH = hp1 + hp2;
    // The mean must lie on the shorter arc: 350 and 20 sum to 370, which gives 5 and not 185. If
    // one colour is neutral its hue counts as 0, so the unhalved sum is already the other's hue.
    if (cp1 * cp2 != 0) {
        if (std::abs(hp1 - hp2) <= 180) meanH /= 2;
        else meanH = meanH < 360 ? (meanH + 360) / 2 : (meanH - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(meanH - 30)) + 0.24 * std::cos(radians(2 * meanH)) +
                     0.32 * std::cos(radians(3 * meanH + 6)) - 0.20 * std::cos(radians(4 * meanH - 63));
    const double dTheta = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
    const double meanCp7 = std::pow(meanCp, 7);
    const double rC = 2 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7)));
    const double l50 = (meanL - 50) * (meanL - 50);
    const double sL = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sC = 1 + 0.045 * meanCp, sH = 1 + 0.015 * meanCp * t;
    const double rT = -std::sin(radians(2 * dTheta)) * rC;

    const double tl = dL / sL, tc = dC / sC, th = dH / sH;
    return std::sqrt(tl * tl + tc * tc + th * th + rT * tc * th);
}

}  // namespace pellix
