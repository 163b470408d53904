#pragma once
// The hair colouring methods, shared by the hair pass and its thumbnails. Colours are straight
// (not premultiplied) red, green, blue in 0…1.
#include <algorithm>
#include <cmath>
#include <cstdint>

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

// One hair pixel recoloured; (u, v) is its place in the hair's box (0 at the left and at the roots).
inline gpu::float4 colourHair(const gpu::FragmentContext& c, const HairColouring& h, gpu::float4 hair, float u, float v) {
    const float strength = 0.5f + 0.5f * gpu::clamp01(h.intensity);
    const float y = luma(hair);
    const float lighter = smoothstep(0.2f, 0.55f, y);
    switch (h.method) {
    case hairLut:
        return gpu::mix(hair, lookedUp(c, h, hair, y), strength);
    case hairLutUp:
        return gpu::mix(hair, lookedUp(c, h, hair, y), strength * lighter);
    case hairHsv:
        return gpu::mix(hair, tinted(hair, h.colourDown), strength);
    case hairHsvUp:
        return gpu::mix(hair, tinted(hair, h.colourDown), strength * lighter);
    case hairHsvUpDown:
        return gpu::mix(hair, gpu::mix(tinted(hair, h.colourDown), tinted(hair, h.colourUp), lighter), strength);
    case hairOmbre: {
        // The roots' colour down to where the intensity says, then the lengths' colour.
        const float meet = 0.5f * gpu::clamp01(h.intensity);
        const float t = smoothstep(meet - h.feather * 0.5f, meet + h.feather * 0.5f, v);
        return gpu::mix(hair, tinted(hair, gpu::mix(h.colourUp, h.colourDown, t)), 0.9f);
    }
    case hairGradient: {
        // Across the hair from one side to the other; a low intensity blends over a wide band.
        const float half = 0.1f + 0.4f * (1 - gpu::clamp01(h.intensity));
        const float t = smoothstep(0.5f - half, 0.5f + half, u);
        return gpu::mix(hair, tinted(hair, gpu::mix(h.colourUp, h.colourDown, t)), 0.9f);
    }
    default:
        return hair;
    }
}

}  // namespace pellix::shaders
