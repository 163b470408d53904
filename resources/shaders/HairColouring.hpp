#pragma once
// The hair colouring methods, shared by the hair pass and its thumbnails. Colours are straight
// (not premultiplied) red, green, blue in 0…1.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gpu/Shader.hpp"
#include "resources/shaders/Lookup.hpp"

namespace pellix::shaders {

// The method numbers the hair records hand to the passes.
enum HairMethod : std::int64_t {
    hairNone = -1,
    hairLut = 0,
    hairOmbre = 1,
    hairGradient = 2,
    hairHsv = 3,
    hairLutUp = 4,
    hairHsvUp = 5,
    hairHsvUpDown = 6,
};

inline float smoothstep(float edge0, float edge1, float x) {
    const float t = gpu::clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Hue (0…6), saturation and value.
inline void toHsv(gpu::float4 c, float& h, float& s, float& v) {
    const float hi = std::max({c.x, c.y, c.z}), lo = std::min({c.x, c.y, c.z}), d = hi - lo;
    v = hi;
    s = hi > 0 ? d / hi : 0;
    if (d <= 0) h = 0;
    else if (hi == c.x) h = std::fmod((c.y - c.z) / d + 6.0f, 6.0f);
    else if (hi == c.y) h = (c.z - c.x) / d + 2.0f;
    else h = (c.x - c.y) / d + 4.0f;
}

inline gpu::float4 fromHsv(float h, float s, float v, float alpha) {
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m, alpha};
}

// The hair's own shading in a colour's hue and saturation: its value lifted or lowered towards
// the colour's, so a light colour reads on dark hair and the strands' texture stays. Worked out
// once per colour; a pixel then costs a few multiplications: each channel is the value less a
// share (fixed by the colour's hue) of value × saturation.
struct HairTint {
    float valueBase = 0, valueScale = 0, saturationBase = 0, saturationScale = 0;
    gpu::float4 taken;  // red, green, blue: the share of value × saturation taken off

    static HairTint of(gpu::float4 colour) {
        float ch, cs, cv;
        toHsv(colour, ch, cs, cv);
        const gpu::float4 full = fromHsv(ch, 1, 1, 1);
        return {0.25f * cv, 0.5f + 0.75f * cv, 0.75f * cs, 0.25f * cs, {1 - full.x, 1 - full.y, 1 - full.z, 0}};
    }

    gpu::float4 apply(gpu::float4 hair) const {
        const float hi = std::max({hair.x, hair.y, hair.z}), lo = std::min({hair.x, hair.y, hair.z});
        const float value = gpu::clamp01(valueBase + valueScale * hi);
        const float saturation = gpu::clamp01(saturationBase + saturationScale * (hi > 0 ? (hi - lo) / hi : 0));
        const float off = value * saturation;
        return {value - off * taken.x, value - off * taken.y, value - off * taken.z, hair.w};
    }
};

struct HairColouring {
    std::int64_t method = hairNone;
    gpu::float4 colourDown, colourUp;  // "color" (lengths, darker tones), "colorUp" (roots, lighter tones)
    HairTint tintDown, tintUp;         // of the two colours
    float intensity = 0.5f;            // strength, or for ombre and gradient where the colours meet
    float feather = 0.2f;              // the width over which ombre and gradient colours meet
    int whiteLookup = -1, darkLookup = -1;  // texture indices, −1 when unbound

    void setColours(gpu::float4 down, gpu::float4 up) {
        colourDown = down;
        colourUp = up;
        tintDown = HairTint::of(down);
        tintUp = HairTint::of(up);
    }
    bool usesLookups() const { return method == hairLut || method == hairLutUp; }
};

// The lookups' colour: the dark lookup for the hair's darker tones, the white one for its lighter.
inline gpu::float4 lookedUp(const gpu::FragmentContext& c, const HairColouring& h, gpu::float4 hair, float lightness) {
    if (h.whiteLookup < 0 || !c.hasTexture(h.whiteLookup)) return hair;
    const gpu::float4 white = lookupColour(c, h.whiteLookup, hair);
    if (h.darkLookup < 0 || !c.hasTexture(h.darkLookup)) return {white.x, white.y, white.z, hair.w};
    const gpu::float4 dark = lookupColour(c, h.darkLookup, hair);
    const gpu::float4 both = gpu::mix(dark, white, smoothstep(0.25f, 0.6f, lightness));
    return {both.x, both.y, both.z, hair.w};
}

// The colours a method moves a hair colour towards, at full strength and wherever the pixel lies:
// `first` for every method, `second` (the lengths' colour) for ombre and gradient, whose `first` is
// the roots' colour.
inline void methodColours(const gpu::FragmentContext& c, const HairColouring& h, gpu::float4 hair, gpu::float4& first,
                          gpu::float4& second) {
    const float y = luma(hair);
    switch (h.method) {
    case hairLut:
    case hairLutUp: first = lookedUp(c, h, hair, y); break;
    case hairHsv:
    case hairHsvUp: first = h.tintDown.apply(hair); break;
    case hairHsvUpDown: first = gpu::mix(h.tintDown.apply(hair), h.tintUp.apply(hair), smoothstep(0.2f, 0.55f, y)); break;
    case hairOmbre:
    case hairGradient:
        first = h.tintUp.apply(hair);
        second = h.tintDown.apply(hair);
        break;
    default: first = hair; break;
    }
}

// The method's weights: how strongly, and where, the hair takes its colours. (u, v) is the
// pixel's place in the hair's box (0 at the left and at the roots).
inline gpu::float4 combineHair(const HairColouring& h, gpu::float4 hair, gpu::float4 first, gpu::float4 second, float u,
                               float v) {
    const float strength = 0.5f + 0.5f * gpu::clamp01(h.intensity);
    switch (h.method) {
    case hairLut:
    case hairHsv:
    case hairHsvUpDown: return gpu::mix(hair, first, strength);
    case hairLutUp:
    case hairHsvUp: return gpu::mix(hair, first, strength * smoothstep(0.2f, 0.55f, luma(hair)));
    case hairOmbre: {
        // The roots' colour down to where the intensity says, then the lengths' colour.
        const float meet = 0.5f * gpu::clamp01(h.intensity);
        const float t = smoothstep(meet - h.feather * 0.5f, meet + h.feather * 0.5f, v);
        return gpu::mix(hair, gpu::mix(first, second, t), 0.9f);
    }
    case hairGradient: {
        // Across the hair from one side to the other; a low intensity blends over a wide band.
        const float half = 0.1f + 0.4f * (1 - gpu::clamp01(h.intensity));
        const float t = smoothstep(0.5f - half, 0.5f + half, u);
        return gpu::mix(hair, gpu::mix(first, second, t), 0.9f);
    }
    default: return hair;
    }
}

inline gpu::float4 colourHair(const gpu::FragmentContext& c, const HairColouring& h, gpu::float4 hair, float u, float v) {
    gpu::float4 first = hair, second = hair;
    methodColours(c, h, hair, first, second);
    return combineHair(h, hair, first, second, u, v);
}

// The lookups' colour (`lookedUp`) at every node of the lookups' own 64-level grid, one BGRA word
// a node: read back by trilinear interpolation it is the lookups' own interpolation, in whole
// numbers and from a table that a pass fills once per look.
struct HairLookupTable {
    static constexpr int levels = 64;
    static constexpr int entries = levels * levels * levels;

    // Entries r fastest, then g, then b.
    static void fill(std::uint32_t* table, const gpu::FragmentContext& c, const HairColouring& h) {
        constexpr float step = 1.0f / (levels - 1);
        for (int b = 0; b < levels; ++b)
            for (int g = 0; g < levels; ++g)
                for (int r = 0; r < levels; ++r) {
                    const gpu::float4 hair{r * step, g * step, b * step, 1};
                    std::uint8_t bytes[4];
                    gpu::packBGRA(lookedUp(c, h, hair, luma(hair)), bytes);
                    bytes[3] = 255;
                    std::memcpy(table + (b * levels + g) * levels + r, bytes, 4);
                }
    }

    // The table's colour for straight BGRA bytes, blended over them by `weight` (0…256).
    static void blend(const std::uint32_t* table, const std::uint8_t* in, std::uint8_t* out, int weight) {
        const auto position = [](int v, int& index, int& fraction) {
            const int p = (v * (levels - 1) * 256 + 127) / 255;  // level × 256
            index = std::min(p >> 8, levels - 2);
            fraction = p - index * 256;  // 0…256
        };
        int r, g, b, fr, fg, fb;
        position(in[2], r, fr);
        position(in[1], g, fg);
        position(in[0], b, fb);
        const std::uint32_t* p = table + (b * levels + g) * levels + r;
        const std::uint32_t corners[8] = {p[0], p[1], p[levels], p[levels + 1],
                                          p[levels * levels], p[levels * levels + 1], p[levels * levels + levels],
                                          p[levels * levels + levels + 1]};
        // In 1/256 levels from the first lerp on, rounded once at the end.
        const auto lerp = [](int a, int z, int t) { return a + (((z - a) * t + 128) >> 8); };
        for (int channel = 0; channel < 3; ++channel) {
            const int shift = 8 * channel;
            const auto at = [&](int k) { return static_cast<int>((corners[k] >> shift) & 255u) << 8; };
            const int c00 = lerp(at(0), at(1), fr), c10 = lerp(at(2), at(3), fr);
            const int c01 = lerp(at(4), at(5), fr), c11 = lerp(at(6), at(7), fr);
            const int target = lerp(lerp(c00, c10, fg), lerp(c01, c11, fg), fb);
            const int source = in[channel] << 8;
            out[channel] = static_cast<std::uint8_t>((source + (((target - source) * weight) >> 8) + 128) >> 8);
        }
        out[3] = in[3];
    }

    // `blend` over a run of opaque pixels, each by the weight the hair pass gives it: `scale` times
    // its coverage (byte 2 of its pixel in `mask`, out of 255), in 1/256 rounded to nearest.
    // Sixteen pixels at a time where the processor has AVX-512, eight with AVX2; answers the pixels
    // done, stopping before a group with a pixel that is not opaque (none done without either).
    static int blendOpaqueRun(const std::uint32_t* table, const std::uint8_t* in, const std::uint8_t* mask,
                              std::uint8_t* out, int count, float scale);
};

}  // namespace pellix::shaders
