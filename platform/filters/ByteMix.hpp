#pragma once
// Mixing rows of bytes by a weight, the step blends and enlargements share.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pellix::filters {

// out = (a × (256 − w) + b × w + 128) / 256 byte by byte, w in 0 … 256, sixteen bytes at a time.
inline void mixBytes(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes, int w) {
    const __m128i wb = _mm_set1_epi16(static_cast<short>(w)), wa = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const auto mixed = [&](__m128i p, __m128i q) {
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(p, wa), _mm_mullo_epi16(q, wb));
            return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
        };
        const __m128i low = mixed(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
        const __m128i high = mixed(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    for (; i < bytes; ++i) out[i] = static_cast<std::uint8_t>((a[i] * (256 - w) + b[i] * w + 128) >> 8);
}

// The same for one pixel of four bytes held in a 32-bit word, two bytes per multiplication.
inline std::uint32_t mixPixel(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    constexpr std::uint32_t even = 0x00ff00ffu, round = 0x00800080u;
    const std::uint32_t low = (((a & even) * (256 - w) + (b & even) * w + round) >> 8) & even;
    const std::uint32_t high = ((((a >> 8) & even) * (256 - w) + ((b >> 8) & even) * w + round) >> 8) & even;
    return low | (high << 8);
}

}  // namespace pellix::filters
