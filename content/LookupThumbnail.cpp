#include "content/LookupThumbnail.hpp"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "platform/core/CpuFeatures.hpp"
#include "platform/filters/LookupLevels.hpp"

namespace pellix {
namespace {

constexpr int side = 512, tile = 64;
constexpr long smallPicturePixels = 256 * 256;

// The lookup picture's pixels: where the rows start and how far apart they are.
struct Table {
    const std::uint8_t* base;
    std::ptrdiff_t stride;
    const std::uint8_t* at(int blueLevel, int green, int red) const {
        return base + ((blueLevel / 8) * tile + green) * stride + ((blueLevel % 8) * tile + red) * 4;
    }
};

// The straight colour of a premultiplied lookup pixel (its alpha byte left as it is).
inline std::uint32_t straightTexel(std::uint32_t texel) {
    const std::uint32_t alpha = texel >> 24;
    if (alpha == 255) return texel;
    const auto straight = [&](std::uint32_t v) { return alpha ? std::min(255u, (v * 255 + alpha / 2) / alpha) : 0u; };
    return straight(texel & 255) | straight(texel >> 8 & 255) << 8 | straight(texel >> 16 & 255) << 16 | alpha << 24;
}

inline __m128i straightTexels(__m128i texels) {
    alignas(16) std::uint32_t t[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(t), texels);
    for (auto& texel : t) texel = straightTexel(texel);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(t));
}

// Rows green and green + 1 of one blue tile, each the pair (red, red + 1).
inline __m128i neighbours(const Table& table, const std::uint8_t* p) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + table.stride)));
}

// The lookup's colour (alpha byte 0) for a straight colour: the two blue tiles' neighbouring rows
// and columns mixed along blue, then the four (red, green) corners together.
inline std::uint32_t lookUp(const Table& table, int red, int green, int blue) {
    const filters::LookupAxis& a = filters::lookupAxis();
    const int b = a.index[blue], g = a.index[green], r = a.index[red];
    __m128i low = neighbours(table, table.at(b, g, r));
    __m128i high = neighbours(table, table.at(b + 1, g, r));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_and_si128(low, high), alpha), alpha)) != 0xffff) {
        low = straightTexels(low);
        high = straightTexels(high);
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(static_cast<short>(a.weight[blue]));
    const __m128i row = filters::lerp16(_mm_unpacklo_epi8(low, zero), _mm_unpacklo_epi8(high, zero), wb);
    const __m128i nextRow = filters::lerp16(_mm_unpackhi_epi8(low, zero), _mm_unpackhi_epi8(high, zero), wb);
    return filters::mixCorners(row, nextRow, filters::cornerWeights(red, green));
}

void mapRow(const Table& lookup, const std::uint8_t* in, std::uint8_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = in + 4 * i;
        std::uint8_t* q = out + 4 * i;
        const int alpha = p[3];
        if (alpha == 255) {
            const std::uint32_t c = lookUp(lookup, p[2], p[1], p[0]) | 0xff000000u;
            std::memcpy(q, &c, 4);
        } else if (alpha == 0) {
            std::memset(q, 0, 4);
        } else {
            const auto straight = [&](int v) { return std::min(255, (v * 255 + alpha / 2) / alpha); };
            const std::uint32_t c = lookUp(lookup, straight(p[2]), straight(p[1]), straight(p[0]));
            q[0] = static_cast<std::uint8_t>(((c & 0xff) * alpha + 127) / 255);
            q[1] = static_cast<std::uint8_t>((((c >> 8) & 0xff) * alpha + 127) / 255);
            q[2] = static_cast<std::uint8_t>((((c >> 16) & 0xff) * alpha + 127) / 255);
            q[3] = static_cast<std::uint8_t>(alpha);
        }
    }
}

__attribute__((target("avx2"))) inline __m256i lerp256(__m256i a, __m256i b, __m256i w) {
    const __m256i sum =
        _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), w)), _mm256_mullo_epi16(b, w));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Byte offsets in the lookup of the pair (red, red + 1) at row green of the tile of blue level b.
__attribute__((target("avx2"))) inline __m256i tileOffsets(__m256i b, __m256i green, __m256i red, __m256i stride) {
    const __m256i row = _mm256_add_epi32(_mm256_slli_epi32(_mm256_srli_epi32(b, 3), 6), green);
    const __m256i column = _mm256_add_epi32(_mm256_slli_epi32(_mm256_and_si256(b, _mm256_set1_epi32(7)), 6), red);
    return _mm256_add_epi32(_mm256_mullo_epi32(row, stride), _mm256_slli_epi32(column, 2));
}

// Each pixel's weight in both 16-bit halves of its lane.
__attribute__((target("avx2"))) inline __m256i inBothHalves(__m256i w) { return _mm256_or_si256(w, _mm256_slli_epi32(w, 16)); }

__attribute__((target("avx2"))) inline __m128i half128(__m256i v, int upper) {
    return upper ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v);
}

// The low or the high bytes of each 16-byte lane widened to 16 bits. Functions rather than lambdas:
// GCC gives a lambda without captures a conversion thunk that lacks the lambda's target and would
// return the vector another way.
template <bool upperBytes>
__attribute__((target("avx2"))) inline __m256i widen(__m256i a) {
    const __m256i zero = _mm256_setzero_si256();
    return upperBytes ? _mm256_unpackhi_epi8(a, zero) : _mm256_unpacklo_epi8(a, zero);
}

// Two of four gathered pixels (k and k + 2 from the low bytes of each lane, or k + 1 and k + 3 from
// the high ones) mixed along blue, then their four corners weighted (`cornerWeights`, the row's
// pair in `topWeights`, the next row's in `bottomWeights`); their colour sits in the low half of each lane.
template <bool upperBytes>
__attribute__((target("avx2"))) inline __m256i mixPixels(__m256i lowA, __m256i lowB, __m256i highA, __m256i highB,
                                                         __m256i blueWeights, __m256i topWeights, __m256i bottomWeights,
                                                         __m256i select) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3,  //
                                            0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3);
    const auto lanes = [&](__m256i w) __attribute__((target("avx2"))) {
        return _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(w, select), spread);
    };
    const __m256i wb = _mm256_permutevar8x32_epi32(blueWeights, select);
    const __m256i rowA = lerp256(widen<upperBytes>(lowA), widen<upperBytes>(highA), wb);
    const __m256i rowB = lerp256(widen<upperBytes>(lowB), widen<upperBytes>(highB), wb);
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(rowA, lanes(topWeights)), _mm256_mullo_epi16(rowB, lanes(bottomWeights)));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(sum, _mm256_srli_si256(sum, 8)), _mm256_set1_epi16(32)), 6);
}

// The lookup's colours of eight pixels (bytes blue, green, red, 255) from where each reads the
// lookup (the pair at `low` in its lower blue tile, at `high` in the upper one, and the pairs a row
// further on) and how it mixes them: per pixel, blue, then the corners, with `lookUp`'s
// rounding. False, with nothing written, when one of the lookup's pixels read is not opaque.
__attribute__((target("avx2"))) inline bool mixEight(const std::uint8_t* lookup, std::ptrdiff_t stride, __m256i low,
                                                     __m256i high, __m256i blueWeights, __m256i topWeights,
                                                     __m256i bottomWeights, __m256i& colours) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i next = _mm_set1_epi32(static_cast<int>(stride));
    const auto* base = reinterpret_cast<const long long*>(lookup);
    __m128i results[2];
    for (int half4 = 0; half4 < 2; ++half4) {
        const __m128i lowAt = half128(low, half4), highAt = half128(high, half4);
        const __m256i lowA = _mm256_i32gather_epi64(base, lowAt, 1);
        const __m256i lowB = _mm256_i32gather_epi64(base, _mm_add_epi32(lowAt, next), 1);
        const __m256i highA = _mm256_i32gather_epi64(base, highAt, 1);
        const __m256i highB = _mm256_i32gather_epi64(base, _mm_add_epi32(highAt, next), 1);
        const __m256i all = _mm256_and_si256(_mm256_and_si256(lowA, lowB), _mm256_and_si256(highA, highB));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(all, opaque), opaque)) != -1) return false;
        const int k = 4 * half4;
        // unpacklo holds pixels k and k + 2, unpackhi pixels k + 1 and k + 3.
        const __m256i evenSel = _mm256_setr_epi32(k, k, k, k, k + 2, k + 2, k + 2, k + 2);
        const __m256i oddSel = _mm256_setr_epi32(k + 1, k + 1, k + 1, k + 1, k + 3, k + 3, k + 3, k + 3);
        const __m256i even = mixPixels<false>(lowA, lowB, highA, highB, blueWeights, topWeights, bottomWeights, evenSel);
        const __m256i odd = mixPixels<true>(lowA, lowB, highA, highB, blueWeights, topWeights, bottomWeights, oddSel);
        // Bytes per lane: [k or k+2, ·, k+1 or k+3, ·] → pixels k … k + 3 in order.
        const __m256i packed = _mm256_packus_epi16(even, odd);
        results[half4] =
            _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
    }
    colours = _mm256_or_si256(_mm256_set_m128i(results[1], results[0]), opaque);
    return true;
}

#define PELLIX_THUMBNAIL_WIDE __attribute__((target("avx2,avx512f,avx512bw")))

// The pair at `p` in the low half, the pair a row further on in the high half: one plain load and
// one load into the upper half, which this processor serves faster than gathers of the pairs.
__attribute__((target("avx2"))) inline __m128i pairAndNext(const std::uint8_t* p, std::ptrdiff_t stride) {
    const __m128d pair = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm_castpd_si128(_mm_loadh_pd(pair, reinterpret_cast<const double*>(p + stride)));
}

// GCC 12 takes the deliberately undefined operands inside its own AVX-512 intrinsics for
// uninitialised values (GCC bug 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Four colours, one per 128-bit lane, as `lookUp` mixes them: where each reads the lookup (`low`,
// `high`, byte offsets), its blue weight (below 256) and its corners' weights as pairs (`top`,
// `bottom`), four 32-bit entries each. The colours in the low 64 bits of their lanes as 16-bit
// channels, or false when a lookup pixel read is not opaque.
PELLIX_THUMBNAIL_WIDE inline bool mixFourLoaded(const std::uint8_t* lookup, std::ptrdiff_t stride, const std::int32_t* low,
                                                const std::int32_t* high, __m128i blue, __m128i top, __m128i bottom,
                                                __m512i& colours) {
    const auto lanes = [&](const std::int32_t* at) PELLIX_THUMBNAIL_WIDE {
        const __m256i front = _mm256_setr_m128i(pairAndNext(lookup + at[0], stride), pairAndNext(lookup + at[1], stride));
        const __m256i back = _mm256_setr_m128i(pairAndNext(lookup + at[2], stride), pairAndNext(lookup + at[3], stride));
        return _mm512_inserti64x4(_mm512_castsi256_si512(front), back, 1);
    };
    const __m512i lower = lanes(low), upper = lanes(high);
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(_mm512_and_si512(lower, upper), opaque), opaque) != 0xffff) return false;
    // Lane j takes colour j's weights: blue in all eight words, the corners' pairs as red's four
    // channels then red + 1's.
    const __m512i oneEach = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const __m512i spreadPairs = _mm512_set_epi16(7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2,
                                                 1, 1, 1, 1, 0, 0, 0, 0);
    const __m512i wb = _mm512_slli_epi16(_mm512_permutexvar_epi32(oneEach, _mm512_castsi128_si512(blue)), 7);
    const __m512i wt = _mm512_permutexvar_epi16(spreadPairs, _mm512_castsi128_si512(top));
    const __m512i wo = _mm512_permutexvar_epi16(spreadPairs, _mm512_castsi128_si512(bottom));
    // Along blue, a + (b − a) × w / 256 rounded: the rounding high multiplication by w × 128.
    const __m512i zero = _mm512_setzero_si512();
    const auto alongBlue = [&](__m512i a, __m512i b) PELLIX_THUMBNAIL_WIDE {
        return _mm512_add_epi16(a, _mm512_mulhrs_epi16(_mm512_sub_epi16(b, a), wb));
    };
    const __m512i row = alongBlue(_mm512_unpacklo_epi8(lower, zero), _mm512_unpacklo_epi8(upper, zero));
    const __m512i nextRow = alongBlue(_mm512_unpackhi_epi8(lower, zero), _mm512_unpackhi_epi8(upper, zero));
    const __m512i sum = _mm512_add_epi16(_mm512_mullo_epi16(row, wt), _mm512_mullo_epi16(nextRow, wo));
    colours = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(sum, _mm512_bsrli_epi128(sum, 8)), _mm512_set1_epi16(32)), 6);
    return true;
}

// `mixFourLoaded` for colours i … i + 7 of the plan's lists, packed in order (bytes blue, green, red, 255).
PELLIX_THUMBNAIL_WIDE inline bool mixEightLoaded(const std::uint8_t* lookup, std::ptrdiff_t stride, const std::int32_t* low,
                                                 const std::int32_t* high, const std::uint32_t* blue, const std::uint32_t* top,
                                                 const std::uint32_t* bottom, __m256i& colours) {
    const auto four = [](const std::uint32_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); };
    __m512i first, second;
    if (!mixFourLoaded(lookup, stride, low, high, four(blue), four(top), four(bottom), first) ||
        !mixFourLoaded(lookup, stride, low + 4, high + 4, four(blue + 4), four(top + 4), four(bottom + 4), second))
        return false;
    // Lane j: colour j in dword 0, colour j + 4 in dword 2.
    const __m512i packed = _mm512_packus_epi16(first, second);
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 2, 6, 10, 14, 0, 0, 0, 0, 0, 0, 0, 0);
    colours = _mm256_or_si256(_mm512_castsi512_si256(_mm512_permutexvar_epi32(order, packed)),
                              _mm256_set1_epi32(static_cast<int>(0xff000000u)));
    return true;
}
#pragma GCC diagnostic pop

// `cornerWeights` of eight pixels as the mix takes them: the row's pair (weights of red and
// red + 1) and the next row's, each in the two 16-bit halves.
__attribute__((target("avx2"))) inline void cornerPairs(__m256i red, __m256i green, __m256i& top, __m256i& bottom) {
    const __m256i corners = filters::cornerWeightsAVX2(red, green);
    const __m256i row = _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1,  //
                                          0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
    const __m256i nextRow = _mm256_setr_epi8(2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1,  //
                                             2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1);
    top = _mm256_shuffle_epi8(corners, row);
    bottom = _mm256_shuffle_epi8(corners, nextRow);
}

// Eight opaque pixels at a time, as `lookUp` reads them. Stops before a group holding a pixel that
// is not opaque or a lookup pixel that is not; answers how far it got.
__attribute__((target("avx2"))) int mapOpaqueRun(const Table& table, const std::uint8_t* in, std::uint8_t* out,
                                                 int count) {
    const __m256i byte = _mm256_set1_epi32(255), low16 = _mm256_set1_epi32(0xffff);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i stride = _mm256_set1_epi32(static_cast<int>(table.stride));
    const int* axisTable = filters::packedLookupAxis().data();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(px, opaque), opaque)) != -1) break;
        const __m256i blue = _mm256_i32gather_epi32(axisTable, _mm256_and_si256(px, byte), 4);
        const __m256i green = _mm256_i32gather_epi32(axisTable, _mm256_and_si256(_mm256_srli_epi32(px, 8), byte), 4);
        const __m256i red = _mm256_i32gather_epi32(axisTable, _mm256_and_si256(_mm256_srli_epi32(px, 16), byte), 4);
        const __m256i b = _mm256_srli_epi32(blue, 16), g = _mm256_srli_epi32(green, 16), r = _mm256_srli_epi32(red, 16);
        __m256i colours, top, bottom;
        cornerPairs(_mm256_and_si256(red, low16), _mm256_and_si256(green, low16), top, bottom);
        if (!mixEight(table.base, table.stride, tileOffsets(b, g, r, stride),
                      tileOffsets(_mm256_add_epi32(b, _mm256_set1_epi32(1)), g, r, stride),
                      inBothHalves(_mm256_and_si256(blue, low16)), top, bottom, colours))
            break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), colours);
    }
    return i;
}

void mapPixels(const Table& lookup, const std::uint8_t* in, std::uint8_t* out, int count) {
    int x = 0;
    while (core::hasAVX2() && x < count) {
        x += mapOpaqueRun(lookup, in + 4 * x, out + 4 * x, count - x);
        // A run stops at a group it cannot take (or the last few pixels): that group the plain way.
        const int n = std::min(8, count - x);
        mapRow(lookup, in + 4 * x, out + 4 * x, n);
        x += n;
    }
    if (!core::hasAVX2()) mapRow(lookup, in, out, count);
}

// Pixels of the picture's size, not cleared: every one of them is written.
img::Bitmap unfilled(const img::Bitmap& picture) { return img::Bitmap(cv::Mat(picture.height(), picture.width(), CV_8UC4)); }

// A lookup picture's rows as the prepared form reads them: one after another, without gaps.
constexpr std::ptrdiff_t packedStride = side * 4;

// Numbers the distinct opaque colours of a picture: an open-addressed table of at least a quarter
// more slots than the picture has pixels, so that it is at most four fifths full and a probe ends
// soon; a colour and its number share a slot, so that a probe reads one place.
class DistinctColours {
public:
    explicit DistinctColours(std::size_t pixels) {
        std::size_t slots = 16;
        while (slots < pixels + pixels / 4) slots *= 2;
        slots_.assign(slots, empty);
        mask_ = slots - 1;
    }
    // The number of an opaque colour, and whether it is new (then numbered `next`).
    std::pair<std::int32_t, bool> find(std::uint32_t colour, std::int32_t next) {
        for (std::size_t slot = (colour * 0x9E3779B97F4A7C15ull) >> 32 & mask_;; slot = (slot + 1) & mask_) {
            const std::uint64_t entry = slots_[slot];
            if (static_cast<std::uint32_t>(entry) == colour) return {static_cast<std::int32_t>(entry >> 32), false};
            if (entry == empty) {
                slots_[slot] = colour | std::uint64_t{static_cast<std::uint32_t>(next)} << 32;
                return {next, true};
            }
        }
    }

private:
    static constexpr std::uint64_t empty = 0;  // never an opaque colour's slot: its alpha byte is 0
    std::vector<std::uint64_t> slots_;
    std::size_t mask_ = 0;
};

}  // namespace

// The distinct colours of a prepared picture's opaque pixels, by the row of the lookup they read
// first: where they read (byte offsets in a packed lookup) and how they mix; then which colour each
// pixel takes. A photo's thumbnail repeats about a third of its colours: each is mixed once.
struct PreparedThumbnail::Plan {
    std::vector<std::int32_t> low, high;
    std::vector<std::uint32_t> blue, top, bottom;
    std::vector<std::uint32_t> colour;      // the colour itself, opaque, for the plain way
    std::vector<std::int32_t> colourOf;     // per pixel, row after row: its colour, or the count of colours when not opaque
    std::vector<std::int32_t> seeThrough;  // the pixels that are not opaque, done the plain way
    std::vector<std::int32_t> lines;       // the cache lines of a packed lookup the colours read, in order
    int width = 0;
};

namespace {

// The plain way for opaque colours, packed one after another.
void mapColours(const Table& table, const std::uint32_t* colours, std::uint32_t* out, int count) {
    mapRow(table, reinterpret_cast<const std::uint8_t*>(colours), reinterpret_cast<std::uint8_t*>(out), count);
}

// The plain way for one pixel, read from and written to its place in the pictures.
void mapOne(const Table& table, const img::Bitmap& source, img::Bitmap& result, int width, std::int32_t at) {
    const int y = at / width, x = at % width;
    mapRow(table, source.row(y) + 4 * x, result.row(y) + 4 * x, 1);
}

template <class Value>
__attribute__((target("avx2"))) inline __m256i loadEight(const Value* values) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
}

// Colours i … i + 7 of the plan's lists, as `mixFourLoaded` mixes them but two colours a register:
// colour k in the low 128-bit lane and k + 4 in the high one, which find their weights at the same
// place in their lanes, so that spreading them does not cross lanes. Packed in order (bytes blue,
// green, red, 255), or false when a lookup pixel read is not opaque.
__attribute__((target("avx2"))) inline bool mixEightLoadedNarrow(const std::uint8_t* lookup, std::ptrdiff_t stride,
                                                                 const std::int32_t* low, const std::int32_t* high,
                                                                 const std::uint32_t* blue, const std::uint32_t* top,
                                                                 const std::uint32_t* bottom, __m256i& colours) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    // Blue's weight × 128 for the rounding high multiplication; the corners' pairs spread as red's
    // four channels then red + 1's.
    const __m256i blues = _mm256_slli_epi16(loadEight(blue), 7), tops = loadEight(top), bottoms = loadEight(bottom);
    const __m256i zero = _mm256_setzero_si256();
    __m256i read = opaque;
    __m256i mixed[4];
    for (int k = 0; k < 4; ++k) {
        const __m256i lower = _mm256_setr_m128i(pairAndNext(lookup + low[k], stride), pairAndNext(lookup + low[k + 4], stride));
        const __m256i upper = _mm256_setr_m128i(pairAndNext(lookup + high[k], stride), pairAndNext(lookup + high[k + 4], stride));
        read = _mm256_and_si256(read, _mm256_and_si256(lower, upper));
        // Bytes 4k … 4k + 3 of each lane: blue's weight in all eight words, the pair's first
        // weight in the low four and its second in the high four.
        const char b = static_cast<char>(4 * k);
        const __m256i each = _mm256_setr_epi8(b, b + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1,  //
                                              b, b + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1);
        const __m256i pairs = _mm256_setr_epi8(b, b + 1, b, b + 1, b, b + 1, b, b + 1, b + 2, b + 3, b + 2, b + 3, b + 2, b + 3, b + 2, b + 3,  //
                                               b, b + 1, b, b + 1, b, b + 1, b, b + 1, b + 2, b + 3, b + 2, b + 3, b + 2, b + 3, b + 2, b + 3);
        const __m256i wb = _mm256_shuffle_epi8(blues, each);
        const __m256i wt = _mm256_shuffle_epi8(tops, pairs), wo = _mm256_shuffle_epi8(bottoms, pairs);
        const __m256i lowRow = _mm256_unpacklo_epi8(lower, zero), highRow = _mm256_unpacklo_epi8(upper, zero);
        const __m256i lowNext = _mm256_unpackhi_epi8(lower, zero), highNext = _mm256_unpackhi_epi8(upper, zero);
        const __m256i row = _mm256_add_epi16(lowRow, _mm256_mulhrs_epi16(_mm256_sub_epi16(highRow, lowRow), wb));
        const __m256i nextRow = _mm256_add_epi16(lowNext, _mm256_mulhrs_epi16(_mm256_sub_epi16(highNext, lowNext), wb));
        const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(row, wt), _mm256_mullo_epi16(nextRow, wo));
        mixed[k] = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(sum, _mm256_srli_si256(sum, 8)), _mm256_set1_epi16(32)), 6);
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(read, opaque), opaque)) != -1) return false;
    // Lanes after packing: colours 0 … 3 and 4 … 7.
    const __m256i packed = _mm256_packus_epi16(_mm256_unpacklo_epi64(mixed[0], mixed[1]), _mm256_unpacklo_epi64(mixed[2], mixed[3]));
    colours = _mm256_or_si256(packed, opaque);
    return true;
}

// The plan's colours mixed into `mixed`: `mix(i)` takes colours i … i + 7 and answers false, with
// nothing written, where it cannot; those are done the plain way. The lines `upcoming` (a packed
// lookup, or none) will be read for are fetched along the way, spread evenly over the colours:
// the next icon then finds its lookup in the cache instead of waiting on memory for each read.
// Always inlined: its loop then takes its caller's instruction set, and `mix` is inlined into it.
template <class Mix>
__attribute__((always_inline)) inline void mixPlanned(const PreparedThumbnail::Plan& plan, const Table& table,
                                                      const std::uint8_t* upcoming, std::uint32_t* mixed, Mix mix) {
    const std::size_t count = plan.colour.size();
    const std::size_t lineCount = upcoming ? plan.lines.size() : 0, groups = count / 8 + 1;
    std::size_t fetched = 0;
    std::size_t i = 0;
    // The lookup is read well ahead of its use: the colours' order makes the reads predictable,
    // and a lookup met for the first time would otherwise stall every read of it.
    constexpr std::size_t ahead = 128;
    for (; i + 8 <= count; i += 8) {
        if (i + ahead + 8 <= count)
            for (std::size_t j = i + ahead; j < i + ahead + 8; j += 2) {
                _mm_prefetch(reinterpret_cast<const char*>(table.base + plan.low[j]), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(table.base + plan.low[j] + packedStride), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(table.base + plan.high[j]), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(table.base + plan.high[j] + packedStride), _MM_HINT_T0);
            }
        // Evenly: a burst of fetches would wait for the earlier ones.
        for (const std::size_t due = (i / 8 + 1) * lineCount / groups; fetched < due; ++fetched)
            _mm_prefetch(reinterpret_cast<const char*>(upcoming + plan.lines[fetched]), _MM_HINT_T1);
        if (!mix(i)) mapColours(table, plan.colour.data() + i, mixed + i, 8);
    }
    mapColours(table, plan.colour.data() + i, mixed + i, static_cast<int>(count - i));
    for (; fetched < lineCount; ++fetched) _mm_prefetch(reinterpret_cast<const char*>(upcoming + plan.lines[fetched]), _MM_HINT_T1);
}

__attribute__((target("avx2"))) void mixPlannedNarrow(const PreparedThumbnail::Plan& plan, const Table& table,
                                                      const std::uint8_t* upcoming, std::uint32_t* mixed) {
    mixPlanned(plan, table, upcoming, mixed, [&](std::size_t i) __attribute__((target("avx2"))) {
        __m256i colours;
        if (!mixEightLoadedNarrow(table.base, packedStride, plan.low.data() + i, plan.high.data() + i, plan.blue.data() + i,
                                  plan.top.data() + i, plan.bottom.data() + i, colours))
            return false;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + i), colours);
        return true;
    });
}

PELLIX_THUMBNAIL_WIDE void mixPlannedWide(const PreparedThumbnail::Plan& plan, const Table& table,
                                          const std::uint8_t* upcoming, std::uint32_t* mixed) {
    mixPlanned(plan, table, upcoming, mixed, [&](std::size_t i) PELLIX_THUMBNAIL_WIDE {
        __m256i colours;
        if (!mixEightLoaded(table.base, packedStride, plan.low.data() + i, plan.high.data() + i, plan.blue.data() + i,
                            plan.top.data() + i, plan.bottom.data() + i, colours))
            return false;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + i), colours);
        return true;
    });
}

// Every pixel takes its colour's look; the pixels that are not opaque take the clear slot after
// the colours, to be drawn afterwards. Plain loads beat gathers of the colours here.
void spread(const PreparedThumbnail::Plan& plan, const std::uint32_t* mixed, std::uint32_t* out) {
    const std::int32_t* colour = plan.colourOf.data();
    const std::size_t count = plan.colourOf.size();
    std::size_t at = 0;
    for (; at + 4 <= count; at += 4)
        for (std::size_t k = at; k < at + 4; ++k) out[k] = mixed[static_cast<std::size_t>(colour[k])];
    for (; at < count; ++at) out[at] = mixed[static_cast<std::size_t>(colour[at])];
}

// The pixels of a lookup picture stored upright with packed rows, as the prepared form reads it; none otherwise.
const std::uint8_t* packedPixels(const img::ImagePtr& lookup) {
    if (!lookup || !lookup->pixels() || lookup->orientation() != img::Orientation::up) return nullptr;
    const img::Bitmap& table = *lookup->pixels();
    const bool packed = table.width() == side && table.height() == side && table.row(1) - table.row(0) == packedStride;
    return packed ? table.row(0) : nullptr;
}

void mapPlanned(const PreparedThumbnail::Plan& plan, const Table& table, const std::uint8_t* upcoming, img::Bitmap& result) {
    const std::unique_ptr<std::uint32_t[]> mixed(new std::uint32_t[plan.colour.size() + 1]);
    mixed[plan.colour.size()] = 0;
    if (core::hasAVX512ByteShuffles()) mixPlannedWide(plan, table, upcoming, mixed.get());
    else mixPlannedNarrow(plan, table, upcoming, mixed.get());
    spread(plan, mixed.get(), reinterpret_cast<std::uint32_t*>(result.row(0)));
}

}  // namespace

img::ImagePtr lookupThumbnail(const img::ImagePtr& picture, const img::ImagePtr& lookup) {
    if (!picture || !lookup || !picture->pixels() || !lookup->pixels()) return nullptr;
    const img::Bitmap uprightLookup = lookup->orientation() == img::Orientation::up ? img::Bitmap() : lookup->uprightBitmap();
    const img::Bitmap& table = lookup->orientation() == img::Orientation::up ? *lookup->pixels() : uprightLookup;
    if (table.width() != side || table.height() != side) return nullptr;
    const img::Bitmap& source = *picture->pixels();
    img::Bitmap result = unfilled(source);
    const int width = source.width(), height = source.height();
    const Table lookupTable{table.row(0), table.row(1) - table.row(0)};
    const auto rows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) mapPixels(lookupTable, source.row(y), result.row(y), width);
    };
    // A thumbnail is over before the cores would have woken; larger pictures are shared out.
    if (static_cast<long>(width) * height <= smallPicturePixels)
        rows(0, height);
    else
        core::parallelFor(0, height, std::max(1, 8192 / std::max(1, width)), rows);
    return img::Image::make(std::move(result), picture->scale(), picture->orientation());
}

}  // namespace pellix

namespace pellix {

PreparedThumbnail::PreparedThumbnail(img::ImagePtr picture) : picture_(std::move(picture)) {
    auto plan = std::make_unique<Plan>();
    if (picture_ && picture_->pixels()) {
        const img::Bitmap& source = *picture_->pixels();
        const int width = source.width(), height = source.height();
        plan->width = width;
        plan->colourOf.assign(static_cast<std::size_t>(width) * height, -1);
        // Each distinct colour once, in the order first met, with the lookup row it reads first.
        DistinctColours distinct(static_cast<std::size_t>(width) * height);
        std::vector<std::uint32_t> colours;
        std::vector<std::int32_t> firstRow;
        std::vector<std::int32_t> starts(side + 1, 0);
        const filters::LookupAxis& a = filters::lookupAxis();
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* p = source.row(y);
            for (int x = 0; x < width; ++x, p += 4) {
                const std::int32_t at = y * width + x;
                if (p[3] != 255) {
                    plan->seeThrough.push_back(at);
                    continue;
                }
                std::uint32_t colour;
                std::memcpy(&colour, p, 4);
                const auto [index, isNew] = distinct.find(colour, static_cast<std::int32_t>(colours.size()));
                plan->colourOf[static_cast<std::size_t>(at)] = index;
                if (!isNew) continue;
                colours.push_back(colour);
                firstRow.push_back((a.index[p[0]] / 8) * tile + a.index[p[1]]);
                ++starts[firstRow.back() + 1];
            }
        }
        for (int row = 0; row < side; ++row) starts[row + 1] += starts[row];
        const std::size_t count = colours.size();
        for (auto* list : {&plan->low, &plan->high}) list->resize(count);
        for (auto* list : {&plan->blue, &plan->top, &plan->bottom, &plan->colour}) list->resize(count);
        const auto offset = [](int blueLevel, int green, int red) {
            return static_cast<std::int32_t>(((blueLevel / 8) * tile + green) * packedStride + ((blueLevel % 8) * tile + red) * 4);
        };
        // Laid out by lookup row; the pixels follow their colour to its new place.
        std::vector<std::int32_t> placed(count);
        for (std::size_t c = 0; c < count; ++c) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&colours[c]);
            const int g = a.index[p[1]], r = a.index[p[2]];
            // The last blue level leans fully on the one above its index: that level alone, with
            // no weight, keeps every blue weight below 256.
            const bool topBlue = a.weight[p[0]] == 256;
            const int b = a.index[p[0]] + (topBlue ? 1 : 0);
            const std::uint32_t blue = topBlue ? 0 : a.weight[p[0]];
            const std::size_t k = static_cast<std::size_t>(starts[firstRow[c]]++);
            placed[c] = static_cast<std::int32_t>(k);
            plan->low[k] = offset(b, g, r);
            plan->high[k] = offset(topBlue ? b : b + 1, g, r);
            plan->blue[k] = blue | blue << 16;
            const std::uint32_t corners = filters::cornerWeights(p[2], p[1]);
            plan->top[k] = (corners & 255) | (corners >> 8 & 255) << 16;
            plan->bottom[k] = (corners >> 16 & 255) | (corners >> 24) << 16;
            plan->colour[k] = colours[c];
        }
        for (auto& c : plan->colourOf) c = c >= 0 ? placed[static_cast<std::size_t>(c)] : static_cast<std::int32_t>(count);
        // Each colour reads its pair of texels in four rows, and a pair may straddle two lines.
        constexpr int lineShift = 6;  // 64-byte lines
        std::vector<std::uint8_t> read(static_cast<std::size_t>(side * packedStride) >> lineShift);
        for (std::size_t k = 0; k < count; ++k)
            for (const auto at : {static_cast<std::uint32_t>(plan->low[k]), static_cast<std::uint32_t>(plan->high[k])})
                for (const std::uint32_t row : {at, at + static_cast<std::uint32_t>(packedStride)}) {
                    read[row >> lineShift] = 1;
                    read[(row + 7) >> lineShift] = 1;
                }
        for (std::size_t l = 0; l < read.size(); ++l)
            if (read[l]) plan->lines.push_back(static_cast<std::int32_t>(l << lineShift));
    }
    plan_ = std::move(plan);
}

PreparedThumbnail::~PreparedThumbnail() = default;

void PreparedThumbnail::fetch(const img::ImagePtr& lookup) const {
    if (const std::uint8_t* table = packedPixels(lookup))
        for (const std::int32_t line : plan_->lines) _mm_prefetch(reinterpret_cast<const char*>(table + line), _MM_HINT_T1);
}

img::ImagePtr PreparedThumbnail::through(const img::ImagePtr& lookup, const img::ImagePtr& upcoming) const {
    if (!picture_ || !picture_->pixels() || !lookup || !lookup->pixels()) return nullptr;
    const std::uint8_t* table = packedPixels(lookup);
    if (!table || !core::hasAVX2()) return lookupThumbnail(picture_, lookup);
    const img::Bitmap& source = *picture_->pixels();
    img::Bitmap result = unfilled(source);
    const Table lookupTable{table, packedStride};
    mapPlanned(*plan_, lookupTable, packedPixels(upcoming), result);
    for (const std::int32_t at : plan_->seeThrough) mapOne(lookupTable, source, result, plan_->width, at);
    return img::Image::make(std::move(result), picture_->scale(), picture_->orientation());
}

}  // namespace pellix
