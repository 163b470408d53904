/*
 * Blends whole groups of opaque pixels towards the hair lookup table's colours, lane by lane, in
 * the integer arithmetic of `HairLookupTable::blend`, so a row may switch between this path and
 * the scalar one at any pixel without a visible seam. The entry point at the end picks sixteen
 * lanes, eight or none by what the processor offers. Each loop turns mask coverage into weights,
 * splits every channel into a table level and a fraction, gathers the eight surrounding entries,
 * interpolates red, then green, then blue, and mixes the result over the picture. The answer is
 * the number of leading pixels written; the caller must colour the next one itself before it tries
 * again.
 */
#include <immintrin.h>

#include "platform/core/CpuFeatures.hpp"
#include "resources/shaders/HairColouring.hpp"

namespace pellix::shaders {
namespace hair_lookup_run {

// The instruction set is switched on per function, so the file itself needs no special build
// flags. Each helper needs the attribute too, since the compiler refuses to inline the intrinsics
// into a function without it.
#define PELLIX_HAIR_WIDE __attribute__((target("avx512f")))

// GCC 12 takes the deliberately undefined operands inside its own AVX-512 intrinsics for
// uninitialised values (GCC bug 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// a + (((z − a) × t + 128) >> 8) in every lane: `blend`'s step between two levels.
PELLIX_HAIR_WIDE inline __m512i lerp(__m512i a, __m512i z, __m512i t) {
    // Levels are at most 255 × 256 and t at most 256, so the product stays near 2^24 and fits a
    // signed lane.
    const __m512i product = _mm512_mullo_epi32(_mm512_sub_epi32(z, a), t);
    // The shift must be the arithmetic one, as the product is negative when z is below a: from
    // 25600 to 25344 at t = 128 it gives −128, hence 25472. At t = 256 the result is exactly z.
    return _mm512_add_epi32(a, _mm512_srai_epi32(_mm512_add_epi32(product, _mm512_set1_epi32(128)), 8));
}

// A channel's lower level (at most the last but one) and the step past it in 1/256, as `blend`
// finds them. (v × 63 × 256 + 127) / 255 is below 2^24, so exact as a float, and a quotient that
// falls short of a whole number does so by at least 1/255, four units of the float's last place:
// the float division truncated is the integer one.
PELLIX_HAIR_WIDE inline void place(__m512i v, __m512i& level, __m512i& fraction) {
    // 63 × 256 is the last level in 1/256 steps, and 127 makes the division by 255 round to
    // nearest. For v = 128 this gives 2064511, and the division below then gives 8096.
    const __m512i scaled = _mm512_add_epi32(_mm512_mullo_epi32(v, _mm512_set1_epi32(63 * 256)), _mm512_set1_epi32(127));
    const __m512i position = _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(scaled), _mm512_set1_ps(255.0f)));
    // Capping at 62 keeps the neighbour one level up inside the table. Position 8096 gives level
    // 31; v = 255 gives position 16128, whose level 63 is brought down to 62.
    level = _mm512_min_epi32(_mm512_srli_epi32(position, 8), _mm512_set1_epi32(HairLookupTable::levels - 2));
    // Taken from the capped level, not from the low eight bits, so full brightness gets 256 and
    // lands wholly on the upper neighbour instead of getting 0 at level 62. Position 8096 leaves
    // 160.
    fraction = _mm512_sub_epi32(position, _mm512_slli_epi32(level, 8));
}

// Byte `channel` of every word, times 256.
template <int channel>
PELLIX_HAIR_WIDE inline __m512i channelAbove(__m512i words) {
    // Masking after the shift drops the neighbouring channels and alpha: for the word 0xffc08040,
    // channel 0 gives 0x4000 and channel 2 gives 0xc000.
    const __m512i second = _mm512_set1_epi32(0xff00);
    if constexpr (channel == 0) return _mm512_and_si512(_mm512_slli_epi32(words, 8), second);
    if constexpr (channel == 1) return _mm512_and_si512(words, second);
    return _mm512_and_si512(_mm512_srli_epi32(words, 8), second);
}

// The table's corners of sixteen pixels: per neighbour along green and blue (g, b), (g + 1, b),
// (g, b + 1), (g + 1, b + 1), the entries at red and at red + 1, each pair one 8-byte gather.
struct Corners {
    // Lane n of each vector belongs to pixel n, in picture order, so these line up with the
    // fractions and weights.
    __m512i atRed[4], pastRed[4];
};

// Indices must come from capped levels. The largest, 62 on all three axes, is 257982, and its
// farthest corner lies 4161 further on, at 262143, the table's last entry.
PELLIX_HAIR_WIDE inline Corners cornersAt(const std::uint32_t* table, __m512i index) {
    constexpr int levels = HairLookupTable::levels;
    // Red runs fastest in the table, so the entries at red and red + 1 are adjacent words and one
    // 64-bit read fetches both, halving the gathers.
    const auto* pairs = reinterpret_cast<const long long*>(table);
    // Word picks for the two-source permute below: 0 to 15 choose from the first gather, 16 to 31
    // from the second. The low word of each pair is the entry at red, the high word the one past
    // it.
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    const int offsets[4] = {0, levels, levels * levels, levels * levels + levels};
    Corners c;
    for (int k = 0; k < 4; ++k) {
        const __m512i at = _mm512_add_epi32(index, _mm512_set1_epi32(offsets[k]));
        // The scale of 4 makes the indices count table words although eight bytes are read, so a
        // pair may start at an odd entry.
        const __m512i first = _mm512_i32gather_epi64(_mm512_castsi512_si256(at), pairs, 4);
        const __m512i second = _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(at, 1), pairs, 4);
        c.atRed[k] = _mm512_permutex2var_epi32(first, even, second);
        c.pastRed[k] = _mm512_permutex2var_epi32(first, odd, second);
    }
    return c;
}

// One channel of sixteen pixels blended: `blend`'s arithmetic lane by lane, the result in the
// channel's byte.
template <int channel>
PELLIX_HAIR_WIDE inline __m512i blendChannel(const Corners& c, __m512i pixels, __m512i red, __m512i green, __m512i blue,
                                             __m512i weight) {
    __m512i alongRed[4];
    for (int k = 0; k < 4; ++k) alongRed[k] = lerp(channelAbove<channel>(c.atRed[k]), channelAbove<channel>(c.pastRed[k]), red);
    // The order red, green, blue matches `blend`; as each step rounds, another order could change
    // the last bit.
    const __m512i target = lerp(lerp(alongRed[0], alongRed[1], green), lerp(alongRed[2], alongRed[3], green), blue);
    const __m512i source = channelAbove<channel>(pixels);
    // Rounds down for negative differences too, as the scalar shift does. From 100 towards 200 at
    // weight 128, this is 12800, and the next line gives (25600 + 12800 + 128) >> 8 = 150.
    const __m512i moved = _mm512_srai_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(target, source), weight), 8);
    const __m512i result = _mm512_srai_epi32(_mm512_add_epi32(_mm512_add_epi32(source, moved), _mm512_set1_epi32(128)), 8);
    return _mm512_slli_epi32(_mm512_and_si512(result, _mm512_set1_epi32(255)), 8 * channel);
}

// Pixels past the last full group are left unwritten, and a count below 16 answers 0. The scale is
// expected within 0…1, which keeps the weights at or below 256.
PELLIX_HAIR_WIDE int blendOpaqueRunWide(const std::uint32_t* table, const std::uint8_t* in, const std::uint8_t* mask,
                                        std::uint8_t* out, int count, float scale) {
    const __m512i byte = _mm512_set1_epi32(255), opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i pixels = _mm512_loadu_si512(in + 4 * i);
        // One pixel with alpha below 255 ends the run before its group is written, because the
        // table expects straight colours and such a pixel must first be unpremultiplied by the
        // caller.
        if (_mm512_cmpneq_epi32_mask(_mm512_and_si512(pixels, opaque), opaque)) break;
        const __m512i coverage = _mm512_and_si512(_mm512_srli_epi32(_mm512_loadu_si512(mask + 4 * i), 16), byte);
        if (!_mm512_test_epi32_mask(coverage, coverage)) {
            // Outside the hair: the picture as it is.
            _mm512_storeu_si512(out + 4 * i, pixels);
            continue;
        }
        // scale × (coverage × (1 / 255)), × 256 + 1/2, truncated: the pass's own float steps.
        const __m512 cover = _mm512_mul_ps(_mm512_cvtepi32_ps(coverage), _mm512_set1_ps(1.0f / 255));
        // Scale times coverage comes first, in the order the hair pass multiplies, so both paths
        // round alike: a scale of 0.75 under full coverage gives weight 192.
        const __m512 weight = _mm512_mul_ps(_mm512_set1_ps(scale), cover);
        const __m512i weight256 = _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(weight, _mm512_set1_ps(256)), _mm512_set1_ps(0.5f)));
        __m512i red, redFraction, green, greenFraction, blue, blueFraction;
        place(_mm512_and_si512(_mm512_srli_epi32(pixels, 16), byte), red, redFraction);
        place(_mm512_and_si512(_mm512_srli_epi32(pixels, 8), byte), green, greenFraction);
        place(_mm512_and_si512(pixels, byte), blue, blueFraction);
        constexpr int levels = HairLookupTable::levels;
        const __m512i index = _mm512_add_epi32(
            _mm512_mullo_epi32(_mm512_add_epi32(_mm512_mullo_epi32(blue, _mm512_set1_epi32(levels)), green), _mm512_set1_epi32(levels)),
            red);
        const Corners corners = cornersAt(table, index);
        // Starts from alpha alone, so the three channels can be ORed into empty bytes. Lanes with
        // zero coverage in a mixed group get weight 0 and come out unchanged.
        __m512i blended = _mm512_and_si512(pixels, opaque);
        blended = _mm512_or_si512(blended, blendChannel<0>(corners, pixels, redFraction, greenFraction, blueFraction, weight256));
        blended = _mm512_or_si512(blended, blendChannel<1>(corners, pixels, redFraction, greenFraction, blueFraction, weight256));
        blended = _mm512_or_si512(blended, blendChannel<2>(corners, pixels, redFraction, greenFraction, blueFraction, weight256));
        _mm512_storeu_si512(out + 4 * i, blended);
    }
    return i;
}

#pragma GCC diagnostic pop

#undef PELLIX_HAIR_WIDE

// The same arithmetic eight pixels at a time with AVX2, for processors without AVX-512.
#define PELLIX_HAIR_NARROW __attribute__((target("avx2")))

// Must stay in step with `lerp` and the scalar step, or the picture would depend on the processor.
PELLIX_HAIR_NARROW inline __m256i lerp8(__m256i a, __m256i z, __m256i t) {
    const __m256i product = _mm256_mullo_epi32(_mm256_sub_epi32(z, a), t);
    return _mm256_add_epi32(a, _mm256_srai_epi32(_mm256_add_epi32(product, _mm256_set1_epi32(128)), 8));
}

PELLIX_HAIR_NARROW inline void place8(__m256i v, __m256i& level, __m256i& fraction) {
    const __m256i scaled = _mm256_add_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(63 * 256)), _mm256_set1_epi32(127));
    const __m256i position = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(scaled), _mm256_set1_ps(255.0f)));
    level = _mm256_min_epi32(_mm256_srli_epi32(position, 8), _mm256_set1_epi32(HairLookupTable::levels - 2));
    fraction = _mm256_sub_epi32(position, _mm256_slli_epi32(level, 8));
}

template <int channel>
PELLIX_HAIR_NARROW inline __m256i channelAbove8(__m256i words) {
    const __m256i second = _mm256_set1_epi32(0xff00);
    if constexpr (channel == 0) return _mm256_and_si256(_mm256_slli_epi32(words, 8), second);
    if constexpr (channel == 1) return _mm256_and_si256(words, second);
    return _mm256_and_si256(_mm256_srli_epi32(words, 8), second);
}

struct Corners8 {
    __m256i atRed[4], pastRed[4];
};

// Eight pixels take two gathers of four pairs per neighbour, with the same index limit as the wide
// version.
PELLIX_HAIR_NARROW inline Corners8 cornersAt8(const std::uint32_t* table, __m256i index) {
    constexpr int levels = HairLookupTable::levels;
    const auto* pairs = reinterpret_cast<const long long*>(table);
    const int offsets[4] = {0, levels, levels * levels, levels * levels + levels};
    Corners8 c;
    for (int k = 0; k < 4; ++k) {
        const __m256i at = _mm256_add_epi32(index, _mm256_set1_epi32(offsets[k]));
        // Pixels 0 … 3 and 4 … 7, each an (at red, past red) pair.
        const __m256 first = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(at), 4));
        const __m256 second = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(at, 1), 4));
        // Within lanes the evens (odds) of both, pixels 0 1 4 5 | 2 3 6 7: put in order.
        c.atRed[k] = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))),
                                              _MM_SHUFFLE(3, 1, 2, 0));
        c.pastRed[k] = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))),
                                                _MM_SHUFFLE(3, 1, 2, 0));
    }
    return c;
}

template <int channel>
PELLIX_HAIR_NARROW inline __m256i blendChannel8(const Corners8& c, __m256i pixels, __m256i red, __m256i green, __m256i blue,
                                                __m256i weight) {
    __m256i alongRed[4];
    for (int k = 0; k < 4; ++k)
        alongRed[k] = lerp8(channelAbove8<channel>(c.atRed[k]), channelAbove8<channel>(c.pastRed[k]), red);
    const __m256i target = lerp8(lerp8(alongRed[0], alongRed[1], green), lerp8(alongRed[2], alongRed[3], green), blue);
    const __m256i source = channelAbove8<channel>(pixels);
    const __m256i moved = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(target, source), weight), 8);
    const __m256i result = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(source, moved), _mm256_set1_epi32(128)), 8);
    return _mm256_slli_epi32(_mm256_and_si256(result, _mm256_set1_epi32(255)), 8 * channel);
}

// Keeps the wide version's contract with groups of eight, so a shorter remainder is left to the
// caller.
PELLIX_HAIR_NARROW int blendOpaqueRunNarrow(const std::uint32_t* table, const std::uint8_t* in, const std::uint8_t* mask,
                                            std::uint8_t* out, int count, float scale) {
    const __m256i byte = _mm256_set1_epi32(255), opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * i));
        // testc answers 1 only when every alpha bit is set in all eight pixels.
        if (!_mm256_testc_si256(pixels, opaque)) break;
        const __m256i coverage =
            _mm256_and_si256(_mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + 4 * i)), 16), byte);
        if (_mm256_testz_si256(coverage, coverage)) {
            // Outside the hair: the picture as it is.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), pixels);
            continue;
        }
        const __m256 cover = _mm256_mul_ps(_mm256_cvtepi32_ps(coverage), _mm256_set1_ps(1.0f / 255));
        const __m256 weight = _mm256_mul_ps(_mm256_set1_ps(scale), cover);
        const __m256i weight256 =
            _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(weight, _mm256_set1_ps(256)), _mm256_set1_ps(0.5f)));
        __m256i red, redFraction, green, greenFraction, blue, blueFraction;
        place8(_mm256_and_si256(_mm256_srli_epi32(pixels, 16), byte), red, redFraction);
        place8(_mm256_and_si256(_mm256_srli_epi32(pixels, 8), byte), green, greenFraction);
        place8(_mm256_and_si256(pixels, byte), blue, blueFraction);
        constexpr int levels = HairLookupTable::levels;
        const __m256i index = _mm256_add_epi32(
            _mm256_mullo_epi32(_mm256_add_epi32(_mm256_mullo_epi32(blue, _mm256_set1_epi32(levels)), green), _mm256_set1_epi32(levels)),
            red);
        const Corners8 corners = cornersAt8(table, index);
        __m256i blended = _mm256_and_si256(pixels, opaque);
        blended = _mm256_or_si256(blended, blendChannel8<0>(corners, pixels, redFraction, greenFraction, blueFraction, weight256));
        blended = _mm256_or_si256(blended, blendChannel8<1>(corners, pixels, redFraction, greenFraction, blueFraction, weight256));
        blended = _mm256_or_si256(blended, blendChannel8<2>(corners, pixels, redFraction, greenFraction, blueFraction, weight256));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), blended);
    }
    return i;
}

#undef PELLIX_HAIR_NARROW

}  // namespace hair_lookup_run

// The processor is asked before either version is entered, since running unsupported instructions
// would end the program. An answer of 0 sends the caller down its pixel-by-pixel path.
int HairLookupTable::blendOpaqueRun(const std::uint32_t* table, const std::uint8_t* in, const std::uint8_t* mask,
                                    std::uint8_t* out, int count, float scale) {
    if (core::hasAVX512()) return hair_lookup_run::blendOpaqueRunWide(table, in, mask, out, count, scale);
    return core::hasAVX2() ? hair_lookup_run::blendOpaqueRunNarrow(table, in, mask, out, count, scale) : 0;
}

}  // namespace pellix::shaders
