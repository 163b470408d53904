#pragma once
// Mixing rows of bytes by a weight, the step blends and enlargements share.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/core/CpuFeatures.hpp"

namespace pellix::filters {

// (p × wa + q × wb + 128) / 256 on sixteen 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i mixLanesAVX2(__m256i p, __m256i q, __m256i wa, __m256i wb) {
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(p, wa), _mm256_mullo_epi16(q, wb));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// mixBytes's arithmetic on thirty-two bytes at a time; answers the bytes done.
__attribute__((target("avx2"))) inline std::size_t mixBytesAVX2(std::uint8_t* out, const std::uint8_t* a,
                                                                const std::uint8_t* b, std::size_t bytes, int w) {
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(w)), wa = _mm256_set1_epi16(static_cast<short>(256 - w));
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i low = mixLanesAVX2(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(y, zero), wa, wb);
        const __m256i high = mixLanesAVX2(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(y, zero), wa, wb);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    return i;
}

// out = (a × (256 − w) + b × w + 128) / 256 byte by byte, w in 0 … 256, thirty-two bytes at a time
// where the processor can, else sixteen.
inline void mixBytes(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes, int w) {
    const __m128i wb = _mm_set1_epi16(static_cast<short>(w)), wa = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    std::size_t i = core::hasAVX2() ? mixBytesAVX2(out, a, b, bytes, w) : 0;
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
