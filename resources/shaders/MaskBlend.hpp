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

// The coverage (blue byte) of `count` mask pixels, spread over the four bytes of each pixel.
inline void spreadCoverage(std::uint8_t* weights, const std::uint8_t* mask, int count) {
    for (int i = 0; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, mask + i * 4, 4);
        pixel = (pixel & 0xff) * 0x01010101u;
        std::memcpy(weights + i * 4, &pixel, 4);
    }
}

// Whether none of `count` mask pixels is covered (whole pixels are or-ed, which vectorises).
inline bool uncovered(const std::uint8_t* mask, int count) {
    std::uint32_t any = 0;
    for (int i = 0; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, mask + i * 4, 4);
        any |= pixel;
    }
    return (any & 0xff) == 0;
}

// out = picture + (processed − picture) × coverage, over `count` BGRA pixels, a short run at a
// time: most of a stroke mask is empty, and empty runs in a row are the picture as it is, copied
// in one go.
inline void maskBlendRow(std::uint8_t* out, const std::uint8_t* picture, const std::uint8_t* processed,
                         const std::uint8_t* mask, int count) {
    constexpr int run = 64;
    std::uint8_t weights[run * 4];
    const auto runAt = [&](int start) { return count - start < run ? count - start : run; };
    for (int start = 0; start < count;) {
        const std::size_t offset = static_cast<std::size_t>(start) * 4;
        int end = start;
        while (end < count && uncovered(mask + static_cast<std::size_t>(end) * 4, runAt(end))) end += runAt(end);
        if (end > start) {
            std::memcpy(out + offset, picture + offset, static_cast<std::size_t>(end - start) * 4);
            start = end;
            continue;
        }
        const int n = runAt(start);
        spreadCoverage(weights, mask + offset, n);
        mixBytes(out + offset, picture + offset, processed + offset, weights, n * 4);
        start += n;
    }
}

// With the bindings of the passes' basic draw: texture 0 the processed picture, texture 1 the
// current picture, texture 2 the mask (none keeps the picture).
struct MaskBlendFragment {
    static constexpr bool overwrites = true;  // both paths write every pixel, reading only the textures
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
