#pragma once
// What the warping kernels share: a bilinear read of a BGRA texture at any position, the copy of
// the pixels a warp leaves alone, and the setup a kernel derives from its buffers once per draw.
// A warp here is an inverse map: each output pixel reads the source at its own position plus a
// displacement, and a displacement of exactly zero copies the source pixel's bytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gpu/Shader.hpp"

namespace pellix::shaders {

// Texture positions in pixels (texel centres at i + 0.5), clamped to the edge; weights of 1/256.
inline std::uint32_t sampleBilinear(const gpu::Texture& texture, float x, float y) {
    const int w = texture.width(), h = texture.height();
    const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(w - 1));
    const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(h - 1));
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    std::uint32_t ax = static_cast<std::uint32_t>((fx - static_cast<float>(x0)) * 256.0f + 0.5f);
    std::uint32_t ay = static_cast<std::uint32_t>((fy - static_cast<float>(y0)) * 256.0f + 0.5f);
    if (ax == 256) ++x0, ax = 0;
    if (ay == 256) ++y0, ay = 0;
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    auto texel = [&](int tx, int ty) {
        std::uint32_t p;
        std::memcpy(&p, texture.row(ty) + tx * 4, 4);
        return p;
    };
    // Two channels per 32-bit lane pair: 0x00ff00ff lanes stay apart through a weight of 256.
    auto lerp = [](std::uint32_t a, std::uint32_t b, std::uint32_t t) {
        const std::uint32_t s = 256 - t;
        const std::uint32_t rb = (((a & 0x00ff00ffu) * s + (b & 0x00ff00ffu) * t + 0x00800080u) >> 8) & 0x00ff00ffu;
        const std::uint32_t ag = ((((a >> 8) & 0x00ff00ffu) * s + ((b >> 8) & 0x00ff00ffu) * t + 0x00800080u) >> 8) &
                                 0x00ff00ffu;
        return rb | (ag << 8);
    };
    const std::uint32_t top = ax ? lerp(texel(x0, y0), texel(x1, y0), ax) : texel(x0, y0);
    if (!ay) return top;
    const std::uint32_t bottom = ax ? lerp(texel(x0, y1), texel(x1, y1), ax) : texel(x0, y1);
    return lerp(top, bottom, ay);
}

// The same read as a colour, for the kernels' sampled path.
inline gpu::float4 sampleColour(const gpu::Texture& texture, float x, float y) {
    const std::uint32_t p = sampleBilinear(texture, x, y);
    std::uint8_t bytes[4];
    std::memcpy(bytes, &p, 4);
    return gpu::unpackBGRA(bytes);
}

// Copies pixels [from, to) of a span from its source row.
inline void copyPixels(const gpu::DirectSpan& s, int from, int to) {
    if (to > from)
        std::memcpy(s.destination + (from - s.x) * 4, s.sources[0] + (from - s.x) * 4,
                    static_cast<std::size_t>(to - from) * 4);
}

// Writes the source read at (x + 0.5 + dx, y + 0.5 + dy) into pixel x of the span, or copies the
// pixel when nothing moves it.
inline void warpPixel(const gpu::DirectSpan& s, const gpu::Texture& source, int x, float dx, float dy) {
    std::uint8_t* out = s.destination + (x - s.x) * 4;
    if (dx == 0 && dy == 0) {
        std::memcpy(out, s.sources[0] + (x - s.x) * 4, 4);
        return;
    }
    const std::uint32_t p = sampleBilinear(source, static_cast<float>(x) + 0.5f + dx,
                                           static_cast<float>(s.y) + 0.5f + dy);
    std::memcpy(out, &p, 4);
}

// The setup a kernel derives from its fragment buffers and its target's size, built once per
// draw on each thread that shades rows of it and rebuilt whenever those bytes change. `Build` is
// part of the key, so kernels never share a setup.
template <auto Build, int BufferCount>
const auto& setupFor(const gpu::FragmentBindings& bindings, int width, int height) {
    using Setup = decltype(Build(bindings, width, height));
    thread_local std::vector<std::byte> key, candidate;
    thread_local Setup setup{};
    std::size_t total = sizeof width + sizeof height;
    for (int i = 0; i < BufferCount; ++i)
        total += sizeof(std::size_t) + (bindings.buffers[i].data ? bindings.buffers[i].length : 0);
    candidate.resize(total);
    std::byte* at = candidate.data();
    auto append = [&](const void* bytes, std::size_t length) {
        std::memcpy(at, bytes, length);
        at += length;
    };
    append(&width, sizeof width);
    append(&height, sizeof height);
    for (int i = 0; i < BufferCount; ++i) {
        const gpu::BoundBytes& b = bindings.buffers[i];
        const std::size_t length = b.data ? b.length : 0;
        append(&length, sizeof length);
        if (length) append(b.data, length);
    }
    if (candidate != key) {
        setup = Build(bindings, width, height);
        key.swap(candidate);
    }
    return setup;
}

// A buffer's value when it holds at least one T, else zero.
template <class T>
T bufferValue(const gpu::FragmentBindings& bindings, int index) {
    const gpu::BoundBytes& b = bindings.buffers[index];
    T value{};
    if (b.data && b.length >= sizeof(T)) std::memcpy(&value, b.data, sizeof(T));
    return value;
}

}  // namespace pellix::shaders
