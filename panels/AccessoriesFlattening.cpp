/*
 * Blends the accessories over the photo on the CPU, one row at a time. flattenAccessories copies a
 * background row and lays the accessories on it in vector order, so later ones cover earlier ones.
 * overRow gives whole groups of eight pixels to overEight where the processor has AVX2 and the
 * rest to overScalar; both must round alike, or the picture would depend on the processor. Rows do
 * not depend on each other, which lets them be shared among threads without locks.
 */
#include "panels/AccessoriesFlattening.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Parallel.hpp"
#include "platform/core/CpuFeatures.hpp"

namespace pellix::accessories {
namespace {

// Divides by 255 with shifts, rounding to nearest: d = 200 and inverse = 127 give 25528, then
// 25627 >> 8 = 100, for 99.6 exactly. The cap matters where a colour exceeds its alpha.
inline std::uint8_t over(std::uint8_t d, std::uint8_t s, int inverse) {
    int x = d * inverse + 128;
    x = (x + (x >> 8)) >> 8;
    return static_cast<std::uint8_t>(std::min(255, s + x));
}

void overScalar(std::uint8_t* d, const std::uint8_t* s, int count) {
    for (int i = 0; i < count; ++i, d += 4, s += 4) {
        const int inverse = 255 - s[3];
        // The colours are tested too, since a pixel with zero alpha but some colour still adds
        // light.
        if (inverse == 255 && (s[0] | s[1] | s[2]) == 0) continue;
        for (int k = 0; k < 4; ++k) d[k] = over(d[k], s[k], inverse);
    }
}

// (dest × inverse + 128) ÷ 255, rounded as the scalar path does, in 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i scaledBelow(__m256i dest, __m256i inverse) {
    // Fits unsigned 16 bits: at most 255 x 255 + 128 = 65153, plus 254 makes 65407. The shifts
    // must be logical, as the top bit is part of the value.
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(dest, inverse), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// Eight pixels at a time: runs of clear pixels are skipped and opaque ones copied, the others
// blended with the same rounding as the scalar path. Answers how many pixels it did.
__attribute__((target("avx2"))) int overEight(std::uint8_t* d, const std::uint8_t* s, int count) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    // The shuffle works within each 128-bit half, so the indices repeat for the upper four pixels.
    const __m256i spreadAlpha =
        _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i ones = _mm256_set1_epi8(-1), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        if (_mm256_testz_si256(source, source)) continue;
        auto* target = reinterpret_cast<__m256i*>(d + 4 * i);
        // The mask is -1 when all eight alphas are 255.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(source, alphaMask), alphaMask)) == -1) {
            _mm256_storeu_si256(target, source);
            continue;
        }
        const __m256i inverse = _mm256_xor_si256(_mm256_shuffle_epi8(source, spreadAlpha), ones);
        const __m256i below = _mm256_loadu_si256(target);
        // Unpacking and packing both keep to the 128-bit halves, so the pixels return in their
        // order. The saturating add is the scalar cap.
        const __m256i low = scaledBelow(_mm256_unpacklo_epi8(below, zero), _mm256_unpacklo_epi8(inverse, zero));
        const __m256i high = scaledBelow(_mm256_unpackhi_epi8(below, zero), _mm256_unpackhi_epi8(inverse, zero));
        _mm256_storeu_si256(target, _mm256_adds_epu8(_mm256_packus_epi16(low, high), source));
    }
    return i;
}

void overRow(std::uint8_t* d, const std::uint8_t* s, int count) {
    // For 21 pixels, 16 go in vectors and 5 one by one.
    const int done = core::hasAVX2() ? overEight(d, s, count) : 0;
    overScalar(d + 4 * done, s + 4 * done, count - done);
}

}  // namespace

img::Bitmap flattenAccessories(const img::Bitmap& background, const std::vector<DrawnAccessory>& accessories) {
    const int width = background.width(), height = background.height();
    if (width <= 0 || height <= 0) return {};
    // Every pixel is written below, so the new picture needs no clearing first.
    img::Bitmap out(cv::Mat(height, width, CV_8UC4));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    core::parallelFor(0, height, 16, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint8_t* row = out.row(y);
            std::memcpy(row, background.row(y), rowBytes);
            for (const DrawnAccessory& a : accessories) {
                if (!a.texture || y < a.y0 || y >= a.y1 || y >= a.texture->height()) continue;
                // Texture and picture share coordinates, so no offset is applied. With x1 = 900, a
                // texture 800 wide stops at 800.
                const int x0 = std::max(a.x0, 0), x1 = std::min({a.x1, width, a.texture->width()});
                if (x1 > x0) overRow(row + 4 * x0, a.texture->row(y) + 4 * x0, x1 - x0);
            }
        }
    });
    return out;
}

}  // namespace pellix::accessories
