/*
 * Smooths skin-coloured pixels away from edges and lifts all colours along a curve. Each row is
 * worked pixel by pixel: colours are unpremultiplied, mixed where the edge and skin tests pass,
 * sent through a lookup table, and premultiplied again with the picture's own alpha. The setter
 * hands the strength to the row program as a named uniform.
 */
#include "effects/FxlaneCombinationFilter.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace pellix {
namespace {

// log(1 + 0.2 c) / log(1.2) for every level.
const std::array<std::uint8_t, 256>& liftCurve() {
    // Built once, on first use. The ends stay put, 0 at 0 and 255 at 255, while the middle rises:
    // 128 becomes 134.
    static const std::array<std::uint8_t, 256> curve = [] {
        std::array<std::uint8_t, 256> levels{};
        for (int i = 0; i < 256; ++i)
            levels[i] = static_cast<std::uint8_t>(std::lround(255 * std::log(1 + 0.2 * i / 255.0) / std::log(1.2)));
        return levels;
    }();
    return curve;
}

// Straight red, green, blue of a premultiplied pixel, 0…1.
std::array<float, 3> straightOf(const std::uint8_t* p) {
    // Alpha 0 gives black instead of a division by zero. Blue is stored first, hence p[2] for red.
    const float a = p[3] ? 255.0f / p[3] : 0;
    return {std::min(1.0f, p[2] * a / 255), std::min(1.0f, p[1] * a / 255), std::min(1.0f, p[0] * a / 255)};
}

bool skinLike(const std::array<float, 3>& o) {
    const auto [r, g, b] = o;
    const float most = std::max({r, g, b}), least = std::min({r, g, b});
    return r > 0.3725f && g > 0.1568f && b > 0.0784f && r > b && most - least > 0.0588f && std::abs(r - g) > 0.0588f;
}

void combineRow(const filters::ProgramRow& row) {
    const float degree = row.uniforms->floatValue("smoothDegree", 0.5f);
    const auto& lift = liftCurve();
    for (int x = 0; x < row.width; ++x) {
        const std::uint8_t* smoothed = row.inputs[0] + 4 * x;
        const std::uint8_t* edges = row.inputs[1] + 4 * x;
        const std::uint8_t* picture = row.inputs[2] + 4 * x;
        std::uint8_t* out = row.output + 4 * x;
        const std::array<float, 3> o = straightOf(picture);
        std::array<float, 3> c = o;
        if (straightOf(edges)[0] < 0.2f && skinLike(o)) {
            const std::array<float, 3> s = straightOf(smoothed);
            // Degree 0 keeps the picture and 1 gives the smoothed one: 0.6 moved towards 0.4 by
            // 0.5 is 0.5.
            for (int k = 0; k < 3; ++k) c[k] = s[k] + (o[k] - s[k]) * (1 - degree);
        }
        const int alpha = picture[3];
        for (int k = 0; k < 3; ++k) {
            // The clamp keeps the table index within 0 to 255, as a strength outside 0 to 1 can
            // push a colour past either end.
            const int level = lift[static_cast<int>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255))];
            // Adding 127 before the division rounds to the nearest level, and 2 - k puts red back
            // in the third byte.
            out[2 - k] = static_cast<std::uint8_t>((level * alpha + 127) / 255);
        }
        out[3] = static_cast<std::uint8_t>(alpha);
    }
}

}  // namespace

FxlaneCombinationFilter::FxlaneCombinationFilter() : ProgramFilter(3, combineRow) {
    setReadsOwnRowOnly(true);
    setIntensity(intensity_);
}

void FxlaneCombinationFilter::setIntensity(float intensity) {
    if (std::isnan(intensity)) return;
    intensity_ = intensity;
    setFloat("smoothDegree", intensity);
}

}  // namespace pellix
