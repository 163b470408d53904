#pragma once
// The filter passes' blend: the picture moved towards its filtered version by an intensity.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/filters/ByteMix.hpp"
#include "platform/gpu/Shader.hpp"

namespace pellix::shaders {

// An intensity as a weight of 0 … 256; not a number counts as 0.
inline int intensityWeight(float t) {
    if (!(t > 0)) return 0;
    return t >= 1 ? 256 : static_cast<int>(std::lround(t * 256));
}

// The intensity of buffer 0 as a weight.
inline int weightOf(const gpu::FragmentBindings& b) {
    const gpu::BoundBytes& buffer = b.buffers[0];
    float t = 0;
    if (buffer.data && buffer.length >= sizeof(float)) std::memcpy(&t, buffer.data, sizeof t);
    return intensityWeight(t);
}

// Texture 0 the picture, texture 1 the filtered picture, buffer 0 the intensity: picture +
// (filtered − picture) × intensity. Without a filtered picture the picture stays as it is.
struct IntensityBlendFragment {
    static constexpr bool overwrites = true;
    static gpu::float4 shade(const gpu::FragmentContext& c) {
        const gpu::float2 uv = c.uv();
        if (!c.hasTexture(1)) return c.sample(0, uv);
        return gpu::mix(c.sample(0, uv), c.sample(1, uv), weightOf(*c.bindings) / 256.0f);
    }
    static bool directServes(const gpu::FragmentBindings& b) { return b.textures[0] != nullptr; }
    static void direct(const gpu::DirectSpan& s) {
        const std::size_t bytes = static_cast<std::size_t>(s.count) * 4;
        const int w = s.sources[1] ? weightOf(*s.bindings) : 0;
        const std::uint8_t* a = s.sources[0];
        const std::uint8_t* b = s.sources[1];
        if (w == 0) std::memcpy(s.destination, a, bytes);
        else if (w == 256) std::memcpy(s.destination, b, bytes);
        else filters::mixBytes(s.destination, a, b, bytes, w);
    }
};

}  // namespace pellix::shaders
