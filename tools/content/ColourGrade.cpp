/*
 * Works out a grade in two passes over one colour: perChannel bends each channel by itself, then
 * acrossChannels blends the channels through luma, mono mix and chroma. The first pass must stay
 * free of channel mixing, because the lookup writer tabulates it per level.
 */
#include "tools/content/ColourGrade.hpp"

#include <cmath>

namespace pellix::tools {
namespace {

// Both curves hold 0 and 1 in place; at exposure 0.25, 0.5 rises to about 0.58.
double exposed(double v, double exposure) {
    return exposure >= 0 ? 1 - std::pow(1 - v, 1 + exposure) : std::pow(v, 1 - exposure);
}

double contrasted(double v, double amount) {
    // The full S-curve is reached at 0.5, so 0.6 gives the same result.
    if (amount >= 0) return v + (smoothstep(0, 1, v) - v) * std::min(amount * 2, 1.0);
    return 0.5 + (v - 0.5) * (1 + amount);
}

}  // namespace

Rgb ColourGrade::perChannel(Rgb c) const {
    // A negative base with a fractional exponent would make pow return NaN.
    c = clamp01(c);
    c = {exposed(c.r, exposure), exposed(c.g, exposure), exposed(c.b, exposure)};
    c = {std::pow(c.r, gamma.r), std::pow(c.g, gamma.g), std::pow(c.b, gamma.b)};
    c = clamp01(c * Rgb{1 + 0.12 * warmth + 0.03 * tint, 1 + 0.02 * warmth - 0.08 * tint, 1 - 0.12 * warmth + 0.03 * tint});
    return {contrasted(c.r, contrast), contrasted(c.g, contrast), contrasted(c.b, contrast)};
}

Rgb ColourGrade::acrossChannels(Rgb c) const {
    if (monochrome > 0) {
        const double weight = monoMix.r + monoMix.g + monoMix.b;
        const double m = clamp01((c.r * monoMix.r + c.g * monoMix.g + c.b * monoMix.b) / weight);
        c = mix(c, {m, m, m}, monochrome);
    }
    if (duotoneShadow) {
        const double y = smoothstep(0.02, 0.98, luma(c));
        c = mix(c, mix(*duotoneShadow, duotoneHighlight, y), duotoneAmount);
    }
    const double y = luma(c);
    const double chroma = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    // Greys get the whole vibrance boost; from a chroma of 2/3 upwards there is none.
    const double gain = saturation * (1 + vibrance * (1 - clamp01(chroma * 1.5)));
    c = Rgb{y, y, y} + (c - Rgb{y, y, y}) * gain;
    const double light = clamp01(y);
    c = c + shadowTone * ((1 - light) * (1 - light)) + highlightTone * (light * light);
    c = Rgb{fade * 0.3, fade * 0.3, fade * 0.3} + c * (1 - fade * 0.4);
    return clamp01(c);
}

}  // namespace pellix::tools
