#pragma once
// Where a byte value falls among the 64 levels of a lookup picture's channel, and how the
// neighbouring levels are mixed, shared by the full lookup and the thumbnails' lookup so both round
// alike: blue first, with weights out of 256; then the four (red, green) neighbours at once, with
// weights out of 64, the precision byte dot products take.
#include <immintrin.h>

#include <array>
#include <cstdint>

namespace pellix::filters {

// The lower level and the weight of the upper one out of 256 (the last level leans fully on the
// one below it).
struct LookupAxis {
    std::array<std::uint8_t, 256> index;
    std::array<std::uint16_t, 256> weight;
    LookupAxis() {
        for (int v = 0; v < 256; ++v) {
            const int fixed = (v * 63 * 256 + 127) / 255;  // position × 256
            int i = fixed >> 8, w = fixed & 255;
            if (i >= 63) i = 62, w = 256;
            index[v] = static_cast<std::uint8_t>(i);
            weight[v] = static_cast<std::uint16_t>(w);
        }
    }
};

inline const LookupAxis& lookupAxis() {
    static const LookupAxis a;
    return a;
}

// The weights out of 64 of the neighbours (red, green), (red + 1, green), (red, green + 1) and
// (red + 1, green + 1) of a colour, as bytes 0 to 3; they always add up to 64.
inline std::uint32_t cornerWeights(int redByte, int greenByte) {
    const int wr = (lookupAxis().weight[redByte] + 2) >> 2, wg = (lookupAxis().weight[greenByte] + 2) >> 2;
    const int both = (wr * wg + 32) >> 6;
    return static_cast<std::uint32_t>((64 - wr - wg + both) | (wr - both) << 8 | (wg - both) << 16 | both << 24);
}

// `cornerWeights` of eight colours from their red and green weights out of 256.
__attribute__((target("avx2"))) inline __m256i cornerWeightsAVX2(__m256i redWeight, __m256i greenWeight) {
    const __m256i two = _mm256_set1_epi32(2), round = _mm256_set1_epi32(32);
    const __m256i wr = _mm256_srli_epi32(_mm256_add_epi32(redWeight, two), 2);
    const __m256i wg = _mm256_srli_epi32(_mm256_add_epi32(greenWeight, two), 2);
    const __m256i both = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi16(wr, wg), round), 6);
    const __m256i neither = _mm256_add_epi32(_mm256_sub_epi32(_mm256_set1_epi32(64), _mm256_add_epi32(wr, wg)), both);
    return _mm256_or_si256(_mm256_or_si256(neither, _mm256_slli_epi32(_mm256_sub_epi32(wr, both), 8)),
                           _mm256_or_si256(_mm256_slli_epi32(_mm256_sub_epi32(wg, both), 16), _mm256_slli_epi32(both, 24)));
}

// Index (high 16 bits) and weight (low 16 bits) of each byte value, for gathers.
inline const std::array<std::int32_t, 256>& packedLookupAxis() {
    static const std::array<std::int32_t, 256> packed = [] {
        std::array<std::int32_t, 256> p{};
        for (int v = 0; v < 256; ++v) p[v] = lookupAxis().index[v] << 16 | lookupAxis().weight[v];
        return p;
    }();
    return packed;
}

// a × (256 − w) + b × w, rounded back to bytes' scale, in 16-bit lanes.
inline __m128i lerp16(__m128i a, __m128i b, __m128i w) {
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, inverse), _mm_mullo_epi16(b, w));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// The colour (bytes blue, green, red, 0) of the pairs (red, red + 1) at rows green and green + 1,
// already mixed along blue, as 16-bit lanes, weighted by `cornerWeights`.
inline std::uint32_t mixCorners(__m128i row, __m128i nextRow, std::uint32_t corners) {
    const auto lanes = [](std::uint32_t a, std::uint32_t b) {
        return _mm_set_epi16(short(b), short(b), short(b), short(b), short(a), short(a), short(a), short(a));
    };
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(row, lanes(corners & 255, corners >> 8 & 255)),
                                      _mm_mullo_epi16(nextRow, lanes(corners >> 16 & 255, corners >> 24)));
    const __m128i colour = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), _mm_set1_epi16(32)), 6);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(colour, colour))) & 0x00ffffffu;
}

}  // namespace pellix::filters
