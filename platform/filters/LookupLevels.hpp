#pragma once
// Where a byte value falls among the 64 levels of a lookup picture's channel, shared by the full
// lookup and the thumbnails' lookup so both round alike.
#include <emmintrin.h>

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

}  // namespace pellix::filters
