#pragma once
// Colour lookup pictures: 512 × 512, an 8 × 8 grid of 64 × 64 tiles; blue picks the tile, red
// runs along a tile's x and green along its y. Also the colour helpers the passes share.
#include <cmath>

#include "platform/gpu/Shader.hpp"

namespace pellix::shaders {

// The lookup's colour for a straight (not premultiplied) colour, blending the two blue tiles.
inline gpu::float4 lookupColour(const gpu::FragmentContext& c, int lookupTexture, gpu::float4 colour) {
    const float blue = gpu::clamp01(colour.z) * 63.0f;
    const float lowTile = std::floor(blue), highTile = std::ceil(blue);
    auto at = [&](float tile) {
        const float tx = std::fmod(tile, 8.0f), ty = std::floor(tile / 8.0f);
        const float u = (tx * 64.0f + 0.5f + gpu::clamp01(colour.x) * 63.0f) / 512.0f;
        const float v = (ty * 64.0f + 0.5f + gpu::clamp01(colour.y) * 63.0f) / 512.0f;
        return c.sample(lookupTexture, {u, v});
    };
    return gpu::mix(at(lowTile), at(highTile), blue - lowTile);
}

// The lightness (Rec. 601 luma) of a colour.
inline float luma(gpu::float4 c) { return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z; }

inline gpu::float4 unpremultiplied(gpu::float4 c) {
    return c.w > 0 ? gpu::float4{c.x / c.w, c.y / c.w, c.z / c.w, c.w} : gpu::float4{};
}

}  // namespace pellix::shaders
