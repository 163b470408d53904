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

// a + (b − a) × t / 256 for each byte of two BGRA texels, rounded; t in 0…256. Two channels go in
// each 32-bit product: 0x00ff00ff lanes stay apart through a weight of 256.
inline std::uint32_t lerpTexels(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
    const std::uint32_t s = 256 - t;
    const std::uint32_t rb = (((a & 0x00ff00ffu) * s + (b & 0x00ff00ffu) * t + 0x00800080u) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag =
        ((((a >> 8) & 0x00ff00ffu) * s + ((b >> 8) & 0x00ff00ffu) * t + 0x00800080u) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

// v in 1/256, rounded to the nearest.
inline std::int32_t in256ths(float v) {
    const float scaled = v * 256;
    return scaled >= 0 ? static_cast<std::int32_t>(scaled + 0.5f) : -static_cast<std::int32_t>(0.5f - scaled);
}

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
    const std::uint32_t top = ax ? lerpTexels(texel(x0, y0), texel(x1, y0), ax) : texel(x0, y0);
    if (!ay) return top;
    const std::uint32_t bottom = ax ? lerpTexels(texel(x0, y1), texel(x1, y1), ax) : texel(x0, y1);
    return lerpTexels(top, bottom, ay);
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

// The four texels around texel-space position (px, py) / 256, which must lie at least a texel
// inside the right and bottom edges, mixed.
inline std::uint32_t sampleInside(const gpu::Texture& source, std::int32_t px, std::int32_t py) {
    const std::uint8_t* p = source.row(py >> 8) + (px >> 8) * 4;
    const std::size_t pitch = source.bytesPerRow();
    std::uint32_t t00, t10, t01, t11;
    std::memcpy(&t00, p, 4);
    std::memcpy(&t10, p + 4, 4);
    std::memcpy(&t01, p + pitch, 4);
    std::memcpy(&t11, p + pitch + 4, 4);
    const std::uint32_t ax = static_cast<std::uint32_t>(px & 255), ay = static_cast<std::uint32_t>(py & 255);
    return lerpTexels(lerpTexels(t00, t10, ax), lerpTexels(t01, t11, ax), ay);
}

// Writes the source read at (x + 0.5 + dx, y + 0.5 + dy) into pixel x of the span, or copies the
// pixel when nothing moves it.
inline void warpPixel(const gpu::DirectSpan& s, const gpu::Texture& source, int x, float dx, float dy) {
    std::uint8_t* out = s.destination + (x - s.x) * 4;
    if (dx == 0 && dy == 0) {
        std::memcpy(out, s.sources[0] + (x - s.x) * 4, 4);
        return;
    }
    // Texel space: the pixel's own texel sits at (x, y).
    const float tx = static_cast<float>(x) + dx, ty = static_cast<float>(s.y) + dy;
    // Tested in fixed point: rounding to 256ths may reach the last texel, which has no right or lower neighbour.
    const std::int32_t px = in256ths(tx), py = in256ths(ty);
    std::uint32_t value;
    if (px >= 0 && py >= 0 && px < (source.width() - 1) * 256 && py < (source.height() - 1) * 256)
        value = sampleInside(source, px, py);
    else
        value = sampleBilinear(source, tx + 0.5f, ty + 0.5f);
    std::memcpy(out, &value, 4);
}

// Pixels [x, x + n) of the span, where the displacement at pixel x + k is d + step · k. Positions
// run in 1/256 of a pixel; a run whose reads all fall inside the texture skips the edge clamps.
inline void warpRun(const gpu::DirectSpan& s, const gpu::Texture& source, int x, int n, gpu::float2 d,
                    gpu::float2 step) {
    const float fx = static_cast<float>(x) + d.x, fy = static_cast<float>(s.y) + d.y;
    std::int32_t px = in256ths(fx), py = in256ths(fy);
    const std::int32_t sx = in256ths(1 + step.x), sy = in256ths(step.y);
    // The run's ends as the fixed-point steps reach them, not as floats would.
    const std::int64_t lastX = px + std::int64_t(sx) * (n - 1), lastY = py + std::int64_t(sy) * (n - 1);
    const std::int64_t right = std::int64_t(source.width() - 1) * 256, bottom = std::int64_t(source.height() - 1) * 256;
    if (!(std::min<std::int64_t>(px, lastX) >= 0 && std::max<std::int64_t>(px, lastX) < right &&
          std::min<std::int64_t>(py, lastY) >= 0 && std::max<std::int64_t>(py, lastY) < bottom)) {
        for (int k = 0; k < n; ++k)
            warpPixel(s, source, x + k, d.x + step.x * static_cast<float>(k), d.y + step.y * static_cast<float>(k));
        return;
    }
    std::uint8_t* out = s.destination + (x - s.x) * 4;
    for (int k = 0; k < n; ++k, px += sx, py += sy, out += 4) {
        const std::uint32_t value = sampleInside(source, px, py);
        std::memcpy(out, &value, 4);
    }
}

// The setup a kernel derives from its fragment buffers and its target's size, built once per
// draw on each thread that shades rows of it and rebuilt whenever those bytes change. `Build` is
// part of the key, so kernels never share a setup.
template <auto Build, int BufferCount>
const auto& setupFor(const gpu::FragmentBindings& bindings, int width, int height) {
    using Setup = decltype(Build(bindings, width, height));
    thread_local std::vector<std::byte> key;
    thread_local Setup setup{};
    // The key: width, height, then each buffer's length and bytes. Compared where it lies, since
    // every row span of a draw asks and almost always finds it unchanged.
    auto matches = [&] {
        const std::byte* at = key.data();
        const std::byte* end = at + key.size();
        auto same = [&](const void* bytes, std::size_t length) {
            if (static_cast<std::size_t>(end - at) < length || std::memcmp(at, bytes, length) != 0) return false;
            at += length;
            return true;
        };
        if (!same(&width, sizeof width) || !same(&height, sizeof height)) return false;
        for (int i = 0; i < BufferCount; ++i) {
            const gpu::BoundBytes& b = bindings.buffers[i];
            const std::size_t length = b.data ? b.length : 0;
            if (!same(&length, sizeof length) || (length && !same(b.data, length))) return false;
        }
        return at == end;
    };
    if (key.empty() || !matches()) {
        key.clear();
        auto append = [&](const void* bytes, std::size_t length) {
            const auto* p = static_cast<const std::byte*>(bytes);
            const std::size_t old = key.size();
            key.resize(old + length);
            std::memcpy(key.data() + old, p, length);
        };
        append(&width, sizeof width);
        append(&height, sizeof height);
        for (int i = 0; i < BufferCount; ++i) {
            const gpu::BoundBytes& b = bindings.buffers[i];
            const std::size_t length = b.data ? b.length : 0;
            append(&length, sizeof length);
            if (length) append(b.data, length);
        }
        setup = Build(bindings, width, height);
    }
    return setup;
}

// A buffer's value when it holds at least one T, else zero.
template <class T>
T bufferValue(const gpu::FragmentBindings& bindings, int index) {
    return bindings.buffers[index].value<T>();
}

}  // namespace pellix::shaders
