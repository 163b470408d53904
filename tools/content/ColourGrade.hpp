#pragma once
#include <optional>

#include "tools/content/Colour.hpp"

namespace pellix::tools {

// A photographic colour grade, applied in a fixed order: exposure, channel curves, white balance,
// contrast, monochrome or duotone, saturation, split toning, fade.
struct ColourGrade {
    double exposure = 0;        // > 0 brightens the mid-tones without clipping, < 0 darkens
    Rgb gamma{1, 1, 1};         // per-channel curves (cross-processing)
    double warmth = 0;          // > 0 towards amber, < 0 towards blue
    double tint = 0;            // > 0 towards magenta, < 0 towards green
    double contrast = 0;        // > 0 an S-curve, < 0 flatter
    double monochrome = 0;      // 1 = black and white through `monoMix`
    Rgb monoMix{0.2126, 0.7152, 0.0722};
    std::optional<Rgb> duotoneShadow;  // with duotoneHighlight: a gradient map of the luminance
    Rgb duotoneHighlight{1, 1, 1};
    double duotoneAmount = 1;
    double saturation = 1;
    double vibrance = 0;        // lifts muted colours more than strong ones
    Rgb shadowTone{};           // added in the shadows
    Rgb highlightTone{};        // added in the highlights
    double fade = 0;            // lifts the blacks, softens the whites

    Rgb apply(Rgb colour) const { return acrossChannels(perChannel(colour)); }
    // The grade's two halves: curves that treat each channel alone (exposure, channel curves,
    // white balance, contrast), then what mixes the channels (the rest). A lookup picture works
    // out the first half once per level.
    Rgb perChannel(Rgb colour) const;
    Rgb acrossChannels(Rgb colour) const;
};

}  // namespace pellix::tools
