#include "platform/filters/ColourLookup.hpp"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/Parallel.hpp"
#include "platform/core/CpuFeatures.hpp"
#include "platform/filters/LookupLevels.hpp"

namespace pellix::filters {
namespace {

inline __m128i pairAt(const std::uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// The table's colour (bytes blue, green, red, 0) for a straight colour.
inline std::uint32_t lookUp(const std::uint32_t* grid, int red, int green, int blue) {
    const filters::LookupAxis& a = filters::lookupAxis();
    const __m128i zero = _mm_setzero_si128();
    const std::uint32_t* c = grid + ((a.index[blue] * 64 + a.index[green]) * 64 + a.index[red]);
    // Rows (green, green + 1) of the two blue tiles, each a pair (red, red + 1), widened to 16 bits.
    const __m128i low = _mm_unpacklo_epi64(pairAt(c), pairAt(c + 64));
    const __m128i high = _mm_unpacklo_epi64(pairAt(c + 4096), pairAt(c + 4096 + 64));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(a.weight[blue]));
    const __m128i rows0 = filters::lerp16(_mm_unpacklo_epi8(low, zero), _mm_unpacklo_epi8(high, zero), wb);
    const __m128i rows1 = filters::lerp16(_mm_unpackhi_epi8(low, zero), _mm_unpackhi_epi8(high, zero), wb);
    const __m128i pair = filters::lerp16(rows0, rows1, _mm_set1_epi16(static_cast<short>(a.weight[green])));
    const __m128i wr = _mm_set1_epi16(static_cast<short>(a.weight[red]));
    const __m128i colour = filters::lerp16(pair, _mm_srli_si128(pair, 8), wr);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(colour, colour)));
}

void mapRow(const std::uint32_t* grid, const std::uint8_t* in, std::uint8_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = in + 4 * i;
        std::uint8_t* q = out + 4 * i;
        const int alpha = p[3];
        if (alpha == 255) {
            const std::uint32_t c = lookUp(grid, p[2], p[1], p[0]) | 0xff000000u;
            std::memcpy(q, &c, 4);
        } else if (alpha == 0) {
            std::memset(q, 0, 4);
        } else {
            const auto straight = [&](int v) { return std::min(255, (v * 255 + alpha / 2) / alpha); };
            const std::uint32_t c = lookUp(grid, straight(p[2]), straight(p[1]), straight(p[0]));
            q[0] = static_cast<std::uint8_t>(((c & 0xff) * alpha + 127) / 255);
            q[1] = static_cast<std::uint8_t>((((c >> 8) & 0xff) * alpha + 127) / 255);
            q[2] = static_cast<std::uint8_t>((((c >> 16) & 0xff) * alpha + 127) / 255);
            q[3] = static_cast<std::uint8_t>(alpha);
        }
    }
}

// The table with blue already interpolated for every byte value: entry [blue byte][green][red].
// Reading a colour then takes two pairs of neighbours instead of four.
std::shared_ptr<const std::uint32_t[]> blueExpanded(const std::vector<std::uint32_t>& grid) {
    // Not initialised: every entry is written below.
    std::shared_ptr<std::uint32_t[]> table(new std::uint32_t[256 * 64 * 64]);
    const filters::LookupAxis& a = filters::lookupAxis();
    core::parallelFor(0, 256, 16, [&](int b0, int b1) {
        for (int blue = b0; blue < b1; ++blue) {
            const auto* low = reinterpret_cast<const std::uint8_t*>(&grid[a.index[blue] * 4096]);
            const auto* high = low + 4096 * 4;
            auto* out = reinterpret_cast<std::uint8_t*>(&table[blue * 4096]);
            const __m128i w = _mm_set1_epi16(static_cast<short>(a.weight[blue]));
            const __m128i zero = _mm_setzero_si128();
            for (int i = 0; i < 4096 * 4; i += 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + i));
                const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high + i));
                const __m128i lo = filters::lerp16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero), w);
                const __m128i hi = filters::lerp16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero), w);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
            }
        }
    });
    return table;
}

__attribute__((target("avx2"))) inline __m256i lerp256(__m256i a, __m256i b, __m256i w, __m256i full, __m256i half) {
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(full, w)), _mm256_mullo_epi16(b, w));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, half), 8);
}

// Eight opaque pixels at a time: per pixel, two gathered pairs of neighbours (rows green and
// green + 1 of the blue-interpolated table), mixed along green, then along red; the same
// arithmetic as `lookUp`, so both give the same colours.
__attribute__((target("avx2"))) int mapOpaqueRun(const std::uint32_t* table, const std::uint8_t* in,
                                                 std::uint8_t* out, int count) {
    const __m256i byte = _mm256_set1_epi32(255), low16 = _mm256_set1_epi32(0xffff);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128), full = _mm256_set1_epi16(256);
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3,  //
                                            0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3);
    const int* axisTable = filters::packedLookupAxis().data();
    const auto* pairs = reinterpret_cast<const long long*>(table);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(px, opaque), opaque)) != -1) break;
        const __m256i blue = _mm256_and_si256(px, byte);
        const __m256i green = _mm256_i32gather_epi32(axisTable, _mm256_and_si256(_mm256_srli_epi32(px, 8), byte), 4);
        const __m256i red = _mm256_i32gather_epi32(axisTable, _mm256_and_si256(_mm256_srli_epi32(px, 16), byte), 4);
        const __m256i index = _mm256_add_epi32(
            _mm256_slli_epi32(_mm256_add_epi32(_mm256_slli_epi32(blue, 6), _mm256_srli_epi32(green, 16)), 6),
            _mm256_srli_epi32(red, 16));
        const __m256i below = _mm256_add_epi32(index, _mm256_set1_epi32(64));
        // Weights as 16-bit lanes: green's w in both halves; red's (256 − w, w).
        const __m256i wg = _mm256_and_si256(green, low16);
        const __m256i greenWeights = _mm256_or_si256(wg, _mm256_slli_epi32(wg, 16));
        const __m256i wr = _mm256_and_si256(red, low16);
        const __m256i redWeights = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), wr), _mm256_slli_epi32(wr, 16));
        __m128i results[2];
        for (int half4 = 0; half4 < 2; ++half4) {
            const __m128i top = half4 ? _mm256_extracti128_si256(index, 1) : _mm256_castsi256_si128(index);
            const __m128i bottom = half4 ? _mm256_extracti128_si256(below, 1) : _mm256_castsi256_si128(below);
            const __m256i rowA = _mm256_i32gather_epi64(pairs, top, 4);     // pixels k..k+3: (red, red + 1) at green
            const __m256i rowB = _mm256_i32gather_epi64(pairs, bottom, 4);  // the same at green + 1
            const int k = 4 * half4;
            // unpacklo holds pixels k and k + 2, unpackhi pixels k + 1 and k + 3.
            const __m256i evenSel = _mm256_setr_epi32(k, k, k, k, k + 2, k + 2, k + 2, k + 2);
            const __m256i oddSel = _mm256_setr_epi32(k + 1, k + 1, k + 1, k + 1, k + 3, k + 3, k + 3, k + 3);
            const __m256i gEven = _mm256_permutevar8x32_epi32(greenWeights, evenSel);
            const __m256i gOdd = _mm256_permutevar8x32_epi32(greenWeights, oddSel);
            const __m256i rEven = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(redWeights, evenSel), spread);
            const __m256i rOdd = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(redWeights, oddSel), spread);
            __m256i even = lerp256(_mm256_unpacklo_epi8(rowA, zero), _mm256_unpacklo_epi8(rowB, zero), gEven, full, half);
            __m256i odd = lerp256(_mm256_unpackhi_epi8(rowA, zero), _mm256_unpackhi_epi8(rowB, zero), gOdd, full, half);
            even = _mm256_mullo_epi16(even, rEven);
            odd = _mm256_mullo_epi16(odd, rOdd);
            even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(even, _mm256_srli_si256(even, 8)), half), 8);
            odd = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(odd, _mm256_srli_si256(odd, 8)), half), 8);
            // Bytes per lane: [k or k+2, ·, k+1 or k+3, ·] → pixels k … k + 3 in order.
            const __m256i packed = _mm256_packus_epi16(even, odd);
            const __m256i ordered = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
            results[half4] = _mm256_castsi256_si128(ordered);
        }
        const __m256i colours = _mm256_set_m128i(results[1], results[0]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_or_si256(colours, opaque));
    }
    return i;
}

// The axis as two byte tables for in-register lookups of all channels at once: the level with
// the weight's bit 8 in bit 7, and the weight's low byte.
struct ByteAxis {
    alignas(64) std::uint8_t level[256];
    alignas(64) std::uint8_t weight[256];
    ByteAxis() {
        for (int v = 0; v < 256; ++v) {
            level[v] = static_cast<std::uint8_t>(filters::lookupAxis().index[v] | (filters::lookupAxis().weight[v] >> 8) << 7);
            weight[v] = static_cast<std::uint8_t>(filters::lookupAxis().weight[v] & 255);
        }
    }
};

const ByteAxis& byteAxis() {
    static const ByteAxis a;
    return a;
}

#define PELLIX_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Every byte through a 256-byte table held in four registers.
PELLIX_WIDE inline __m512i lookUpBytes(const __m512i table[4], __m512i v) {
    const __m512i low = _mm512_permutex2var_epi8(table[0], v, table[1]);
    const __m512i high = _mm512_permutex2var_epi8(table[2], v, table[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

PELLIX_WIDE inline __m512i lerp512(__m512i a, __m512i b, __m512i w) {
    const __m512i sum = _mm512_add_epi16(_mm512_mullo_epi16(a, _mm512_sub_epi16(_mm512_set1_epi16(256), w)),
                                         _mm512_mullo_epi16(b, w));
    return _mm512_srli_epi16(_mm512_add_epi16(sum, _mm512_set1_epi16(128)), 8);
}

// Eight pixels' colours from their rows (green, green + 1) of pairs (red, red + 1) and their
// weights (green's w in both 16-bit halves; red's (256 − w, w)), in order, as `mapOpaqueRun`.
PELLIX_WIDE inline __m256i mixEight(__m512i rowA, __m512i rowB, __m512i greenWeights, __m512i redWeights) {
    const __m512i zero = _mm512_setzero_si512(), half = _mm512_set1_epi16(128);
    const __m512i spread = _mm512_set_epi64(0x0302030203020302ll, 0x0100010001000100ll, 0x0302030203020302ll,
                                            0x0100010001000100ll, 0x0302030203020302ll, 0x0100010001000100ll,
                                            0x0302030203020302ll, 0x0100010001000100ll);
    // unpacklo holds pixels 0, 2, 4, 6 (one per 128-bit lane), unpackhi pixels 1, 3, 5, 7.
    const __m512i evenSel = _mm512_set_epi32(6, 6, 6, 6, 4, 4, 4, 4, 2, 2, 2, 2, 0, 0, 0, 0);
    const __m512i oddSel = _mm512_set_epi32(7, 7, 7, 7, 5, 5, 5, 5, 3, 3, 3, 3, 1, 1, 1, 1);
    const __m512i gEven = _mm512_permutexvar_epi32(evenSel, greenWeights);
    const __m512i gOdd = _mm512_permutexvar_epi32(oddSel, greenWeights);
    const __m512i rEven = _mm512_shuffle_epi8(_mm512_permutexvar_epi32(evenSel, redWeights), spread);
    const __m512i rOdd = _mm512_shuffle_epi8(_mm512_permutexvar_epi32(oddSel, redWeights), spread);
    __m512i even = lerp512(_mm512_unpacklo_epi8(rowA, zero), _mm512_unpacklo_epi8(rowB, zero), gEven);
    __m512i odd = lerp512(_mm512_unpackhi_epi8(rowA, zero), _mm512_unpackhi_epi8(rowB, zero), gOdd);
    even = _mm512_mullo_epi16(even, rEven);
    odd = _mm512_mullo_epi16(odd, rOdd);
    even = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(even, _mm512_bsrli_epi128(even, 8)), half), 8);
    odd = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(odd, _mm512_bsrli_epi128(odd, 8)), half), 8);
    // Dwords per lane: [pixel 2j, ·, pixel 2j + 1, ·] → pixels 0 … 7 in order.
    const __m512i packed = _mm512_packus_epi16(even, odd);
    const __m512i order = _mm512_set_epi32(15, 13, 11, 9, 7, 5, 3, 1, 14, 12, 10, 8, 6, 4, 2, 0);
    return _mm512_castsi512_si256(_mm512_permutexvar_epi32(order, packed));
}

// Sixteen opaque pixels at a time, with the same arithmetic as `mapOpaqueRun`: the axis of every
// channel read from byte tables in registers, so that only the table's pairs are gathered.
PELLIX_WIDE int mapOpaqueRunWide(const std::uint32_t* table, const std::uint8_t* in, std::uint8_t* out, int count) {
    __m512i levels[4], weights[4];
    for (int q = 0; q < 4; ++q) {
        levels[q] = _mm512_load_si512(byteAxis().level + 64 * q);
        weights[q] = _mm512_load_si512(byteAxis().weight + 64 * q);
    }
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i byte = _mm512_set1_epi32(255), level = _mm512_set1_epi32(63), bit = _mm512_set1_epi32(256);
    const auto* pairs = reinterpret_cast<const long long*>(table);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i px = _mm512_loadu_si512(in + 4 * i);
        if (_mm512_cmpneq_epi32_mask(_mm512_and_si512(px, opaque), opaque)) break;
        const __m512i levelBytes = lookUpBytes(levels, px), weightBytes = lookUpBytes(weights, px);
        const __m512i green = _mm512_and_si512(_mm512_srli_epi32(levelBytes, 8), level);
        const __m512i red = _mm512_and_si512(_mm512_srli_epi32(levelBytes, 16), level);
        const __m512i index = _mm512_or_si512(
            _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(px, byte), 12), _mm512_slli_epi32(green, 6)), red);
        // Bit 7 of a level byte is bit 8 of its weight.
        const __m512i wg = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(weightBytes, 8), byte),
                                           _mm512_and_si512(_mm512_srli_epi32(levelBytes, 7), bit));
        const __m512i wr = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(weightBytes, 16), byte),
                                           _mm512_and_si512(_mm512_srli_epi32(levelBytes, 15), bit));
        const __m512i greenWeights = _mm512_or_si512(wg, _mm512_slli_epi32(wg, 16));
        const __m512i redWeights = _mm512_or_si512(_mm512_sub_epi32(bit, wr), _mm512_slli_epi32(wr, 16));
        const __m512i below = _mm512_add_epi32(index, _mm512_set1_epi32(64));
        const __m256i first = mixEight(_mm512_i32gather_epi64(_mm512_castsi512_si256(index), pairs, 4),
                                       _mm512_i32gather_epi64(_mm512_castsi512_si256(below), pairs, 4),
                                       greenWeights, redWeights);
        const __m512i upperGreen = _mm512_shuffle_i64x2(greenWeights, greenWeights, 0xee);
        const __m512i upperRed = _mm512_shuffle_i64x2(redWeights, redWeights, 0xee);
        const __m256i second = mixEight(_mm512_i32gather_epi64(_mm512_extracti64x4_epi64(index, 1), pairs, 4),
                                        _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(below, 1), pairs, 4),
                                        upperGreen, upperRed);
        const __m512i colours = _mm512_inserti64x4(_mm512_castsi256_si512(first), second, 1);
        _mm512_storeu_si512(out + 4 * i, _mm512_or_si512(colours, opaque));
    }
    return i;
}

#undef PELLIX_WIDE

}  // namespace

core::Result<ColourLookup> ColourLookup::fromPicture(const img::Bitmap& picture) {
    if (picture.width() != side || picture.height() != side)
        return core::Error{"a lookup picture is 512 × 512 pixels, not " + std::to_string(picture.width()) + " × " +
                           std::to_string(picture.height())};
    ColourLookup lookup;
    lookup.grid_.assign(levels * levels * levels, 0);
    for (int blue = 0; blue < levels; ++blue)
        for (int green = 0; green < levels; ++green) {
            const std::uint8_t* row = picture.row((blue / 8) * levels + green) + (blue % 8) * levels * 4;
            std::uint32_t* entry = &lookup.grid_[(blue * levels + green) * levels];
            for (int red = 0; red < levels; ++red) {
                const std::uint8_t* p = row + 4 * red;
                const int alpha = p[3];
                const auto straight = [&](int v) {
                    if (alpha == 255) return v;
                    return alpha ? std::min(255, (v * 255 + alpha / 2) / alpha) : 0;
                };
                entry[red] = static_cast<std::uint32_t>(straight(p[0]) | straight(p[1]) << 8 | straight(p[2]) << 16);
            }
        }
    return lookup;
}

ColourLookup ColourLookup::sampled(const std::function<void(const ColourRow&)>& mapping) {
    ColourLookup lookup;
    lookup.grid_.assign(levels * levels * levels, 0);
    core::parallelFor(0, levels, 4, [&](int b0, int b1) {
        float planes[3][levels];
        const ColourRow row{planes[0], planes[1], planes[2], levels};
        const auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
        for (int blue = b0; blue < b1; ++blue)
            for (int green = 0; green < levels; ++green) {
                for (int red = 0; red < levels; ++red) {
                    planes[0][red] = red / 63.0f;
                    planes[1][red] = green / 63.0f;
                    planes[2][red] = blue / 63.0f;
                }
                mapping(row);
                std::uint32_t* entry = &lookup.grid_[(blue * levels + green) * levels];
                for (int red = 0; red < levels; ++red)
                    entry[red] = byte(planes[2][red]) | byte(planes[1][red]) << 8 | byte(planes[0][red]) << 16;
            }
    });
    return lookup;
}

bool ColourLookup::isLarge(const img::Bitmap& picture) {
    return core::hasAVX2() && static_cast<long>(picture.width()) * picture.height() >= 65536;
}

void ColourLookup::prepareForLargePictures() {
    if (!blueExpanded_) blueExpanded_ = blueExpanded(grid_);
}

void ColourLookup::apply(const img::Bitmap& source, img::Bitmap& destination) const {
    const int width = source.width();
    const std::uint32_t* grid = grid_.data();
    const bool gathers = isLarge(source);
    const bool wide = gathers && core::hasAVX512ByteShuffles();
    const std::shared_ptr<const std::uint32_t[]> expanded = !gathers ? nullptr : blueExpanded_ ? blueExpanded_ : blueExpanded(grid_);
    core::parallelFor(0, source.height(), std::max(1, 8192 / std::max(1, width)), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* in = source.row(y);
            std::uint8_t* out = destination.row(y);
            int x = 0;
            while (gathers && x < width) {
                if (wide) x += mapOpaqueRunWide(expanded.get(), in + 4 * x, out + 4 * x, width - x);
                x += mapOpaqueRun(expanded.get(), in + 4 * x, out + 4 * x, width - x);
                // A run stops at a pixel that is not opaque (or the last few): one group the plain way.
                const int n = std::min(8, width - x);
                mapRow(grid, in + 4 * x, out + 4 * x, n);
                x += n;
            }
            if (!gathers) mapRow(grid, in, out, width);
        }
    });
}

}  // namespace pellix::filters
