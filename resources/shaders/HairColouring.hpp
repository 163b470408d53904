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

struct HairColouring {
    std::int64_t method = hairNone;
    gpu::float4 colourDown, colourUp;  // "color" (lengths, darker tones), "colorUp" (roots, lighter tones)
    float intensity = 0.5f;            // strength, or for ombre and gradient where the colours meet
    float feather = 0.2f;              // the width over which ombre and gradient colours meet
    int whiteLookup = -1, darkLookup = -1;  // texture indices, −1 when unbound
};

inline float smoothstep(float edge0, float edge1, float x) {
    const float t = gpu::clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

inline float luma(gpu::float4 c) { return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z; }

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

// The hair's own shading in the colour's hue and saturation: its value lifted or lowered towards
// the colour's, so a light colour reads on dark hair and the strands' texture stays.
inline gpu::float4 tinted(gpu::float4 hair, gpu::float4 colour) {
    float hh, hs, hv, ch, cs, cv;
    toHsv(hair, hh, hs, hv);
    toHsv(colour, ch, cs, cv);
    const float value = gpu::clamp01(hv * (0.5f + cv) + 0.25f * cv * (1 - hv));
    const float saturation = gpu::clamp01(cs * (0.75f + 0.25f * hs));
    return fromHsv(ch, saturation, value, hair.w);
}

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
// the roots' colour. They depend on the colour alone, so a pass may keep them in tables.
inline void methodColours(const gpu::FragmentContext& c, const HairColouring& h, gpu::float4 hair, gpu::float4& first,
                          gpu::float4& second) {
    const float y = luma(hair);
    switch (h.method) {
    case hairLut:
    case hairLutUp: first = lookedUp(c, h, hair, y); break;
    case hairHsv:
    case hairHsvUp: first = tinted(hair, h.colourDown); break;
    case hairHsvUpDown: first = gpu::mix(tinted(hair, h.colourDown), tinted(hair, h.colourUp), smoothstep(0.2f, 0.55f, y)); break;
    case hairOmbre:
    case hairGradient:
        first = tinted(hair, h.colourUp);
        second = tinted(hair, h.colourDown);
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

// A method's colours over a grid of hair colours, read back by trilinear interpolation: what the
// hair pass keeps per look so a pixel costs eight reads instead of lookups and colour models.
struct HairColourTable {
    static constexpr int levels = 17;
    static constexpr int entries = levels * levels * levels;

    // Entries (r fastest, then g, then b) of `first` or `second`.
    static void fill(gpu::float4* table, const gpu::FragmentContext& c, const HairColouring& h, bool second) {
        for (int b = 0; b < levels; ++b)
            for (int g = 0; g < levels; ++g)
                for (int r = 0; r < levels; ++r) {
                    constexpr float step = 1.0f / (levels - 1);
                    const gpu::float4 hair{r * step, g * step, b * step, 1};
                    gpu::float4 a = hair, z = hair;
                    methodColours(c, h, hair, a, z);
                    table[(b * levels + g) * levels + r] = second ? z : a;
                }
    }

    static gpu::float4 read(const gpu::float4* table, gpu::float4 colour) {
        constexpr float scale = levels - 1;
        const float fr = gpu::clamp01(colour.x) * scale, fg = gpu::clamp01(colour.y) * scale, fb = gpu::clamp01(colour.z) * scale;
        const int r = std::min(static_cast<int>(fr), levels - 2), g = std::min(static_cast<int>(fg), levels - 2),
                  b = std::min(static_cast<int>(fb), levels - 2);
        const float tr = fr - r, tg = fg - g, tb = fb - b;
        const gpu::float4* p = table + (b * levels + g) * levels + r;
        const auto lerp = [](gpu::float4 x, gpu::float4 y, float t) { return x + (y - x) * t; };
        const gpu::float4 c00 = lerp(p[0], p[1], tr), c10 = lerp(p[levels], p[levels + 1], tr);
        const gpu::float4* q = p + levels * levels;
        const gpu::float4 c01 = lerp(q[0], q[1], tr), c11 = lerp(q[levels], q[levels + 1], tr);
        const gpu::float4 out = lerp(lerp(c00, c10, tg), lerp(c01, c11, tg), tb);
        return {out.x, out.y, out.z, colour.w};
    }

    // A table as bytes, one BGRA word per entry: small enough to stay in the nearest cache.
    static std::uint32_t packed(gpu::float4 colour) {
        std::uint8_t bytes[4];
        gpu::packBGRA({colour.x, colour.y, colour.z, 1}, bytes);
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        return word;
    }

    // The byte table's colour for a BGRA pixel, blended over it by `weight` (0…255), in whole
    // numbers: trilinear between the 17 levels of each channel.
    static void blendPacked(const std::uint32_t* table, const std::uint8_t* in, std::uint8_t* out, std::uint32_t weight) {
        const auto position = [](std::uint32_t v, std::uint32_t& index, std::uint32_t& fraction) {
            const std::uint32_t p = (v * 4112u) >> 8;  // 0…4095: level × 256
            index = p >> 8;
            fraction = p & 255u;
        };
        std::uint32_t r, g, b, fr, fg, fb;
        position(in[2], r, fr);
        position(in[1], g, fg);
        position(in[0], b, fb);
        const std::uint32_t* p = table + (b * levels + g) * levels + r;
        const std::uint32_t corners[8] = {p[0], p[1], p[levels], p[levels + 1],
                                          p[levels * levels], p[levels * levels + 1], p[levels * levels + levels],
                                          p[levels * levels + levels + 1]};
        for (int channel = 0; channel < 3; ++channel) {
            const int shift = 8 * channel;
            const auto at = [&](int k) { return static_cast<int>((corners[k] >> shift) & 255u); };
            const auto lerp = [](int a, int z, std::uint32_t t) { return a + (((z - a) * static_cast<int>(t)) >> 8); };
            const int c00 = lerp(at(0), at(1), fr), c10 = lerp(at(2), at(3), fr);
            const int c01 = lerp(at(4), at(5), fr), c11 = lerp(at(6), at(7), fr);
            const int target = lerp(lerp(c00, c10, fg), lerp(c01, c11, fg), fb);
            const int source = in[channel];
            out[channel] = static_cast<std::uint8_t>(source + (((target - source) * static_cast<int>(weight) + 127) / 255));
        }
        out[3] = in[3];
    }
};

}  // namespace pellix::shaders
