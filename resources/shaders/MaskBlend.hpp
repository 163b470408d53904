#pragma once
// The step a tool pass ends with: the picture moved towards its processed version by the
// coverage of the stroke mask. A mask's coverage is its blue channel: the canvas brush paints
// cyan, and a black-and-white mask applied with an intensity keeps its coverage in the colour
// channels while its alpha carries the intensity everywhere.
#include <cstdint>
#include <cstring>

#include "platform/gpu/Shader.hpp"
#include "resources/shaders/ByteMath.hpp"

namespace pellix::shaders {

// out = (a × (255 − w) + b × w) / 255 byte by byte, w a weight per byte.
inline void mixBytes(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b,
                     const std::uint8_t* weights, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint16_t w = weights[i];
        out[i] = divideBy255(static_cast<std::uint16_t>(a[i] * (255 - w) + b[i] * w));
    }
}

// The coverage (blue byte) of `count` mask pixels, spread over the four bytes of each pixel;
// answers whether any of them is covered at all.
inline bool spreadCoverage(std::uint8_t* weights, const std::uint8_t* mask, int count) {
    std::uint32_t any = 0;
    for (int i = 0; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, mask + i * 4, 4);
        const std::uint32_t cover = pixel & 0xff;
        any |= cover;
        pixel = cover * 0x01010101u;
        std::memcpy(weights + i * 4, &pixel, 4);
    }
    return any != 0;
}

// out = picture + (processed − picture) × coverage, over `count` BGRA pixels, a short run at a
// time: most of a stroke mask is empty, and an empty run is the picture as it is.
inline void maskBlendRow(std::uint8_t* out, const std::uint8_t* picture, const std::uint8_t* processed,
                         const std::uint8_t* mask, int count) {
    constexpr int run = 64;
    std::uint8_t weights[run * 4];
    for (int start = 0; start < count; start += run) {
        const int n = count - start < run ? count - start : run;
        const std::size_t offset = static_cast<std::size_t>(start) * 4, bytes = static_cast<std::size_t>(n) * 4;
        if (spreadCoverage(weights, mask + offset, n))
            mixBytes(out + offset, picture + offset, processed + offset, weights, static_cast<int>(bytes));
        else
            std::memcpy(out + offset, picture + offset, bytes);
    }
}

// With the bindings of the passes' basic draw: texture 0 the processed picture, texture 1 the
// current picture, texture 2 the mask (none keeps the picture).
struct MaskBlendFragment {
    static gpu::float4 shade(const gpu::FragmentContext& c) {
        const gpu::float2 uv = c.uv();
        return gpu::mix(c.sample(1, uv), c.sample(0, uv), c.sample(2, uv).z);
    }
    static bool directServes(const gpu::FragmentBindings& b) { return b.textures[0] && b.textures[1]; }
    static void direct(const gpu::DirectSpan& s) {
        if (s.sources[2]) maskBlendRow(s.destination, s.sources[1], s.sources[0], s.sources[2], s.count);
        else std::memcpy(s.destination, s.sources[1], static_cast<std::size_t>(s.count) * 4);
    }
};

}  // namespace pellix::shaders
