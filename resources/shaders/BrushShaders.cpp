// The stamp brushes: dabs of a stamp picture painted into or erased from a mask, and the
// gathered dabs applied to the mask with an intensity.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "resources/shaders/ByteMath.hpp"
#include "resources/shaders/Registration.hpp"
#include "resources/shaders/StandardVertices.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

// Positions in pixels (buffer 0) through the matrix (buffer 2); the texture coordinate
// (buffer 1) and the brush colour (buffer 3) become varyings 0–1 and 2–5.
void brushVertex(const VertexInputs& in, unsigned id, VertexOut& out) {
    transformedQuadVertex(in, id, out);
    const auto colour = in.buffers[3].value<float4>();
    out.varyings[2] = colour.x;
    out.varyings[3] = colour.y;
    out.varyings[4] = colour.z;
    out.varyings[5] = colour.w;
}

// The drawn-texture intensity as a coverage: at most full, and nothing for no number.
float coverageOf(float intensity) { return intensity > 0 ? (intensity < 1 ? intensity : 1) : 0; }

// One dab: painting adds the brush colour by the stamp's coverage (the target saturates at full),
// erasing takes the covered share of the target away.
float4 dab(const FragmentContext& c, bool painting) {
    const float cover = c.sample(0, c.uv()).w;
    const float4 target = c.destination();
    if (!painting) return target * (1 - cover);
    const float4 colour{c.varying(2), c.varying(3), c.varying(4), c.varying(5)};
    return target + colour * cover;
}

// Fragment buffer 0, a 64-bit mode: 0 paints a dab, 1 replaces the target by texture 0 weighted
// by the intensity of fragment buffer 1, any other value erases a dab.
struct LineBrushFragment {
    static constexpr std::int64_t paint = 0, applyIntensity = 1;

    static float4 shade(const FragmentContext& c) {
        const auto mode = c.buffer<std::int64_t>(0);
        if (mode == applyIntensity) return c.sample(0, c.uv()) * coverageOf(c.buffer<float>(1));
        return dab(c, mode == paint);
    }
    // A row of a dab that is not turned (the stamp's v and the colour the same along it): the
    // pixel loop's arithmetic without its per-pixel set-up, the stamp's rows found once. A pixel
    // the stamp does not cover keeps its bytes, as the pixel loop would write them back.
    static bool shadeWholeSpan(const SpanSetup& s, bool blend) {
        const Texture* stamp = s.bindings->textures[0];
        const auto mode = s.bindings->buffers[0].value<std::int64_t>();
        if (blend || s.perspective || mode == applyIntensity || !stamp || s.varyingCount < 6) return false;
        const float yc = static_cast<float>(s.y) + 0.5f;
        float rowBase[6];
        for (int i = 0; i < 6; ++i) {
            if (i > 0 && s.a[i] != 0) return false;
            rowBase[i] = s.b[i] * yc + s.c[i];
        }
        const float4 colour{rowBase[2], rowBase[3], rowBase[4], rowBase[5]};
        if (!(std::isfinite(colour.x) && std::isfinite(colour.y) && std::isfinite(colour.z) && std::isfinite(colour.w)))
            return false;
        const bool painting = mode == paint;
        const int w = stamp->width(), h = stamp->height();
        constexpr float snap = 1.0f / 512.0f, byte = 1.0f / 255.0f;
        const auto clamped = [](int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); };
        const float fy = rowBase[1] * h - 0.5f, fly = std::floor(fy);
        float ay = fy - fly;
        int y0 = static_cast<int>(fly);
        if (ay < snap || ay > 1 - snap) {
            if (ay > 0.5f) ++y0;
            ay = 0;
        }
        const std::uint8_t* top = stamp->row(clamped(y0, h)) + 3;  // the alpha bytes
        const std::uint8_t* bottom = stamp->row(clamped(y0 + 1, h)) + 3;
        std::uint8_t* out = s.target->row(s.y) + s.x0 * 4;
        for (int x = s.x0; x < s.x1; ++x, out += 4) {
            const float fx = (s.a[0] * (static_cast<float>(x) + 0.5f) + rowBase[0]) * w - 0.5f, flx = std::floor(fx);
            float ax = fx - flx;
            int x0 = static_cast<int>(flx);
            if (ax < snap || ax > 1 - snap) {
                if (ax > 0.5f) ++x0;
                ax = 0;
            }
            const int left = clamped(x0, w) * 4;
            float cover;
            if (ax == 0 && ay == 0) {
                cover = top[left] * byte;
            } else {
                const int right = clamped(x0 + 1, w) * 4;
                const auto along = [&](const std::uint8_t* row) { return row[left] * byte + (row[right] * byte - row[left] * byte) * ax; };
                const float upper = along(top);
                cover = upper + (along(bottom) - upper) * ay;
            }
            if (cover == 0) continue;
            const float4 target = unpackBGRA(out);
            packBGRA(painting ? target + colour * cover : target * (1 - cover), out);
        }
        return true;
    }
    // The whole-mask application runs one texel per pixel; dabs need their colour varyings.
    static bool directServes(const FragmentBindings& b) {
        return b.buffers[0].value<std::int64_t>() == applyIntensity;
    }
    static void direct(const DirectSpan& s) {
        const std::size_t bytes = static_cast<std::size_t>(s.count) * 4;
        if (!s.sources[0]) {
            std::memset(s.destination, 0, bytes);
            return;
        }
        const auto weight =
            static_cast<std::uint16_t>(coverageOf(s.bindings->buffers[1].value<float>()) * 255.0f + 0.5f);
        // Most of a stroke mask is empty: an empty run makes the target empty, and a target run
        // that already is is left alone, which spares writing the whole mask every segment.
        constexpr std::size_t run = 256;
        for (std::size_t start = 0; start < bytes; start += run) {
            const std::size_t n = std::min(run, bytes - start);
            const std::uint8_t* gathered = s.sources[0] + start;
            std::uint8_t* out = s.destination + start;
            if (isEmpty(gathered, n)) {
                if (!isEmpty(out, n)) std::memset(out, 0, n);
                continue;
            }
            for (std::size_t i = 0; i < n; ++i) out[i] = divideBy255(static_cast<std::uint16_t>(gathered[i] * weight));
        }
    }

    static bool isEmpty(const std::uint8_t* bytes, std::size_t count) {
        std::uint8_t any = 0;
        for (std::size_t i = 0; i < count; ++i) any |= bytes[i];
        return any == 0;
    }
};

// Fragment buffer 0, a one-byte flag: 0 paints a dab, anything else erases one.
struct AccessoriesBrushFragment {
    static float4 shade(const FragmentContext& c) { return dab(c, c.buffer<std::uint8_t>(0) == 0); }
};
}  // namespace

void registerBrushShaders(ShaderLibrary& library) {
    library.addVertex<6>("lineBrush_vertex", brushVertex);
    library.addVertex<6>("accessoriesLineBrush_vertex", brushVertex);
    library.addFragment<LineBrushFragment>("lineBrush_fragment");
    library.addFragment<AccessoriesBrushFragment>("accessoriesLineBrush_fragment");
}

}  // namespace pellix::shaders
