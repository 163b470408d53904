// The stamp brushes: dabs of a stamp picture painted into or erased from a mask, and the
// gathered dabs applied to the mask with an intensity.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "platform/core/CpuFeatures.hpp"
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

// One row of an unturned dab: the brush colour, the stamp's u along the row (u = a·(x + ½) + base),
// its two rows and the weight between them, as the pixel loop's sampling finds them.
struct DabRow {
    float4 colour;
    float a, base, ay;
    int width;
    bool painting;
    const std::uint8_t* top = nullptr;
    const std::uint8_t* bottom = nullptr;

    static constexpr float snap = 1.0f / 512.0f, byte = 1.0f / 255.0f;
    static int clamped(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }
};

// Pixels [x, end) of the row `out`, one by one. A pixel the stamp does not cover keeps its bytes,
// as the pixel loop would write them back.
void dabPixels(const DabRow& r, int x, int end, std::uint8_t* out) {
    for (; x < end; ++x) {
        const float fx = (r.a * (static_cast<float>(x) + 0.5f) + r.base) * r.width - 0.5f, flx = std::floor(fx);
        float ax = fx - flx;
        int x0 = static_cast<int>(flx);
        if (ax < DabRow::snap || ax > 1 - DabRow::snap) {
            if (ax > 0.5f) ++x0;
            ax = 0;
        }
        const int left = DabRow::clamped(x0, r.width) * 4 + 3;  // alpha bytes
        float cover;
        if (ax == 0 && r.ay == 0) {
            cover = r.top[left] * DabRow::byte;
        } else {
            const int right = DabRow::clamped(x0 + 1, r.width) * 4 + 3;
            const auto along = [&](const std::uint8_t* row) {
                return row[left] * DabRow::byte + (row[right] * DabRow::byte - row[left] * DabRow::byte) * ax;
            };
            const float upper = along(r.top);
            cover = upper + (along(r.bottom) - upper) * r.ay;
        }
        if (cover == 0) continue;
        std::uint8_t* pixel = out + x * 4;
        const float4 target = unpackBGRA(pixel);
        packBGRA(r.painting ? target + r.colour * cover : target * (1 - cover), pixel);
    }
}

// The stamp's coverage between two texels of a row, eight pixels at once.
__attribute__((target("avx2"))) inline __m256 alongStampRow(const std::uint8_t* row, __m256i left, __m256i right, __m256 ax) {
    const __m256 byte = _mm256_set1_ps(DabRow::byte);
    const auto* texels = reinterpret_cast<const int*>(row);
    const __m256 l = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(_mm256_i32gather_epi32(texels, left, 4), 24)), byte);
    const __m256 r = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(_mm256_i32gather_epi32(texels, right, 4), 24)), byte);
    return _mm256_add_ps(l, _mm256_mul_ps(_mm256_sub_ps(r, l), ax));
}

// `dabPixels` eight pixels a step, to the same bytes: the same operations in the same order,
// lane by lane (the bilinear mix with both weights zero is the texel itself); answers where it
// stopped.
__attribute__((target("avx2"))) int dabEights(const DabRow& r, int x, int end, std::uint8_t* out) {
    const __m256 a = _mm256_set1_ps(r.a), base = _mm256_set1_ps(r.base), width = _mm256_set1_ps(static_cast<float>(r.width));
    const __m256 half = _mm256_set1_ps(0.5f), low = _mm256_set1_ps(DabRow::snap), high = _mm256_set1_ps(1 - DabRow::snap);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1), byte = _mm256_set1_ps(DabRow::byte);
    const __m256 full = _mm256_set1_ps(255), ay = _mm256_set1_ps(r.ay);
    const __m256i last = _mm256_set1_epi32(r.width - 1), none = _mm256_setzero_si256(), lowByte = _mm256_set1_epi32(255);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Colour components in the order of the pixel's bytes: blue, green, red, alpha.
    const __m256 colour[4] = {_mm256_set1_ps(r.colour.z), _mm256_set1_ps(r.colour.y), _mm256_set1_ps(r.colour.x),
                              _mm256_set1_ps(r.colour.w)};
    for (; x + 8 <= end; x += 8) {
        const __m256 xc = _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), lanes)), half);
        const __m256 fx = _mm256_sub_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(a, xc), base), width), half);
        const __m256 flx = _mm256_floor_ps(fx);
        __m256 ax = _mm256_sub_ps(fx, flx);
        const __m256 snapped = _mm256_or_ps(_mm256_cmp_ps(ax, low, _CMP_LT_OQ), _mm256_cmp_ps(ax, high, _CMP_GT_OQ));
        const __m256 up = _mm256_and_ps(snapped, _mm256_cmp_ps(ax, half, _CMP_GT_OQ));
        // All-ones lanes are −1: subtracting them moves to the next texel.
        const __m256i x0 = _mm256_sub_epi32(_mm256_cvttps_epi32(flx), _mm256_castps_si256(up));
        ax = _mm256_andnot_ps(snapped, ax);
        const __m256i left = _mm256_min_epi32(_mm256_max_epi32(x0, none), last);
        const __m256i right = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(x0, _mm256_set1_epi32(1)), none), last);
        const __m256 upper = alongStampRow(r.top, left, right, ax);
        const __m256 cover =
            _mm256_add_ps(upper, _mm256_mul_ps(_mm256_sub_ps(alongStampRow(r.bottom, left, right, ax), upper), ay));
        if (_mm256_movemask_ps(_mm256_cmp_ps(cover, zero, _CMP_EQ_OQ)) == 0xff) continue;
        auto* pixels = reinterpret_cast<__m256i*>(out + x * 4);
        const __m256i before = _mm256_loadu_si256(pixels);
        const __m256 keep = _mm256_sub_ps(one, cover);
        __m256i after = none;
        for (int k = 0; k < 4; ++k) {
            const __m256 target =
                _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(before, 8 * k), lowByte)), byte);
            __m256 v = r.painting ? _mm256_add_ps(target, _mm256_mul_ps(colour[k], cover)) : _mm256_mul_ps(target, keep);
            v = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(_mm256_mul_ps(v, full), half), zero), full);
            after = _mm256_or_si256(after, _mm256_slli_epi32(_mm256_cvttps_epi32(v), 8 * k));
        }
        _mm256_storeu_si256(pixels, after);
    }
    return x;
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
    // pixel loop's arithmetic without its per-pixel set-up, the stamp's rows found once, eight
    // pixels a step where the processor allows.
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
        DabRow row{{rowBase[2], rowBase[3], rowBase[4], rowBase[5]}, s.a[0], rowBase[0], 0, stamp->width(), mode == paint};
        const float4& colour = row.colour;
        if (!(std::isfinite(colour.x) && std::isfinite(colour.y) && std::isfinite(colour.z) && std::isfinite(colour.w)))
            return false;
        const int h = stamp->height();
        const float fy = rowBase[1] * h - 0.5f, fly = std::floor(fy);
        row.ay = fy - fly;
        int y0 = static_cast<int>(fly);
        if (row.ay < DabRow::snap || row.ay > 1 - DabRow::snap) {
            if (row.ay > 0.5f) ++y0;
            row.ay = 0;
        }
        row.top = stamp->row(DabRow::clamped(y0, h));
        row.bottom = stamp->row(DabRow::clamped(y0 + 1, h));
        std::uint8_t* out = s.target->row(s.y);
        const int x = core::hasAVX2() ? dabEights(row, s.x0, s.x1, out) : s.x0;
        dabPixels(row, x, s.x1, out);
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
