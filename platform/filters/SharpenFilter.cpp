/*
 * Sharpens a picture, or softens it for a negative strength, by weighing each pixel against its
 * four neighbours in whole-number steps of 1/256. `renderInto` turns the strength into the factor
 * k and passes each row with the rows above and below to `sharpenRow`. That handles the first
 * pixel alone, then eights where AVX2 is present, then fours, then the rest singly. The three
 * versions of the arithmetic must give equal results, or the picture would depend on the processor
 * and on a pixel's place in the row.
 */
#include "platform/filters/SharpenFilter.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Parallel.hpp"
#include "platform/filters/ColourFilter.hpp"
#include "platform/core/CpuFeatures.hpp"

namespace pellix::filters {
namespace {

// One pixel: centre × (1 + 4s) − s × (left + right + up + down) per channel, in 1/256 steps; the
// colour never above the pixel's own alpha (premultiplied), alpha kept.
inline void sharpenPixel(const std::uint8_t* left, const std::uint8_t* c, const std::uint8_t* right,
                         const std::uint8_t* up, const std::uint8_t* down, std::uint8_t* out, int k) {
    const int alpha = c[3];
    for (int ch = 0; ch < 3; ++ch) {
        const int edges = left[ch] + right[ch] + up[ch] + down[ch];
        // With k = 128 (strength 0.5), a centre of 100 and four neighbours of 90, this is (25600 +
        // 128 × 40 + 128) >> 8 = 120. The 128 added rounds to the nearest value.
        const int v = (c[ch] * 256 + k * (4 * c[ch] - edges) + 128) >> 8;
        out[ch] = static_cast<std::uint8_t>(std::clamp(v, 0, alpha));
    }
    out[3] = static_cast<std::uint8_t>(alpha);
}

// Eight pixels' bytes. A function rather than a lambda: GCC gives a lambda without captures a
// conversion thunk that lacks the lambda's target and would return the vector another way.
__attribute__((target("avx2"))) inline __m256i eightAt(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Pixels from x on, eight at a time, with the arithmetic of `sharpenRow`; answers where it stopped.
__attribute__((target("avx2"))) int sharpenEights(const std::uint8_t* up, const std::uint8_t* row,
                                                  const std::uint8_t* down, std::uint8_t* out, int x, int last, int k) {
    const __m256i zero = _mm256_setzero_si256();
    // The mask keeps the sign bits of a negative k out of the upper half, where the 256 sits; madd
    // reads the lower half as signed again.
    const __m256i weights = _mm256_set1_epi32((256 << 16) | (k & 0xffff));  // (k, 256) per pair
    const __m256i round = _mm256_set1_epi32(128);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    // The load of the right neighbours reaches pixel x + 8, so that must not pass `last`, and the
    // left one needs x to be at least 1. A row of 20 pixels is done at x = 1 and 9, and 17 is
    // returned.
    for (; x + 8 <= last; x += 8) {
        const __m256i c = eightAt(row + 4 * x), l = eightAt(row + 4 * x - 4), r = eightAt(row + 4 * x + 4);
        const __m256i u = eightAt(up + 4 * x), d = eightAt(down + 4 * x);
        __m256i lowHigh[2];
        for (int high = 0; high < 2; ++high) {
            const auto unpack = [high](__m256i a, __m256i b) __attribute__((target("avx2"))) {
                return high ? _mm256_unpackhi_epi8(a, b) : _mm256_unpacklo_epi8(a, b);
            };
            const __m256i cc = unpack(c, zero);
            const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(unpack(l, zero), unpack(r, zero)),
                                                 _mm256_add_epi16(unpack(u, zero), unpack(d, zero)));
            // Lies between -1020 and 1020, so it fits a signed 16-bit lane.
            const __m256i diff = _mm256_sub_epi16(_mm256_slli_epi16(cc, 2), sum);
            // Each pair gives diff × k + centre × 256 in 32 bits, as the product can pass a
            // million when k is 1024.
            const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(diff, cc), weights);
            const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(diff, cc), weights);
            lowHigh[high] = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(lo, round), 8),
                                               _mm256_srai_epi32(_mm256_add_epi32(hi, round), 8));
        }
        // Unpacking and packing both work within 128-bit halves, so the pixels come back in their
        // order without a permute. Packing also clamps to 0 to 255.
        __m256i v = _mm256_packus_epi16(lowHigh[0], lowHigh[1]);
        v = _mm256_or_si256(_mm256_andnot_si256(alphaMask, v), _mm256_and_si256(c, alphaMask));
        // Bytes other than alpha are zero on both sides and compare equal, so -1 means eight
        // opaque pixels. Those skip the loop, since the packing already kept them at 255 or less.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(c, alphaMask), alphaMask)) != -1) {
            alignas(32) std::uint8_t bytes[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), v);
            // (i & ~3) + 3 is the alpha byte of the pixel that byte i belongs to: 7 for i = 5.
            for (int i = 0; i < 32; ++i) bytes[i] = std::min(bytes[i], bytes[(i & ~3) + 3]);
            v = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), v);
    }
    return x;
}

// The same for a row, eight or four pixels at a time between its two edge pixels.
void sharpenRow(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down, std::uint8_t* out,
                int width, int k) {
    const int last = width - 1;
    // The first pixel stands in for its missing left neighbour, and in a row one pixel wide for
    // the right one too.
    sharpenPixel(row, row, row + 4 * std::min(1, last), up, down, out, k);
    if (last == 0) return;
    int x = core::hasAVX2() ? sharpenEights(up, row, down, out, 1, last, k) : 1;
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_set1_epi32((256 << 16) | (k & 0xffff));  // (k, 256) per pair
    const __m128i round = _mm_set1_epi32(128);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    // Takes over where the eights stopped, or at pixel 1 without AVX2, with the same bound on the
    // right neighbours.
    for (; x + 4 <= last; x += 4) {
        const auto at = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        const __m128i c = at(row + 4 * x), l = at(row + 4 * x - 4), r = at(row + 4 * x + 4);
        const __m128i u = at(up + 4 * x), d = at(down + 4 * x);
        const auto half = [&](bool high) {
            const auto unpack = [high](__m128i a, __m128i b) {
                return high ? _mm_unpackhi_epi8(a, b) : _mm_unpacklo_epi8(a, b);
            };
            const __m128i cc = unpack(c, zero);
            const __m128i sum = _mm_add_epi16(_mm_add_epi16(unpack(l, zero), unpack(r, zero)),
                                              _mm_add_epi16(unpack(u, zero), unpack(d, zero)));
            const __m128i diff = _mm_sub_epi16(_mm_slli_epi16(cc, 2), sum);
            const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(diff, cc), weights);
            const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(diff, cc), weights);
            return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, round), 8), _mm_srai_epi32(_mm_add_epi32(hi, round), 8));
        };
        __m128i v = _mm_packus_epi16(half(false), half(true));
        // Alpha as it was; colour at most alpha, which only a translucent pixel can need.
        v = _mm_or_si128(_mm_andnot_si128(alphaMask, v), _mm_and_si128(c, alphaMask));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(c, alphaMask), alphaMask)) != 0xffff) {
            alignas(16) std::uint8_t bytes[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(bytes), v);
            for (int i = 0; i < 16; ++i) bytes[i] = std::min(bytes[i], bytes[(i & ~3) + 3]);
            v = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), v);
    }
    // Goes up to and including `last`, which repeats itself as its right neighbour.
    for (; x <= last; ++x)
        sharpenPixel(row + 4 * (x - 1), row + 4 * x, row + 4 * std::min(x + 1, last), up + 4 * x, down + 4 * x,
                     out + 4 * x, k);
}

}  // namespace

void SharpenFilter::setSharpness(float value) { sharpness_ = acceptedParameter(value, sharpness_, -4, 4); }

FramebufferPtr SharpenFilter::render(const std::vector<FramebufferPtr>& inputs) {
    // A strength below 1/512 either way rounds to k = 0, which would change nothing, so the input
    // frame itself is passed on.
    if (std::lround(sharpness_ * 256) == 0) return inputs[0];
    return Filter::render(inputs);
}

void SharpenFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    const img::Bitmap& in = inputs[0]->pixels();
    img::Bitmap& out = output.writablePixels();
    const int width = in.width(), height = in.height();
    // Rounded as in `render`. Strengths from -4 to 4 give k from -1024 to 1024, which the 16-bit
    // weights hold.
    const int k = static_cast<int>(std::lround(sharpness_ * 256));
    // The output must not share the input's pixels: neighbours are read after a pixel is written,
    // and bands read rows that belong to the next band.
    core::parallelFor(0, height, std::max(1, 8192 / std::max(1, width)), [&](int y0, int y1) {
        // The top and bottom rows stand in for the missing row beyond them.
        for (int y = y0; y < y1; ++y)
            sharpenRow(in.row(std::max(y - 1, 0)), in.row(y), in.row(std::min(y + 1, height - 1)), out.row(y), width, k);
    });
}

}  // namespace pellix::filters
