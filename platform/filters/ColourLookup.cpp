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
    const __m128i row = filters::lerp16(_mm_unpacklo_epi8(low, zero), _mm_unpacklo_epi8(high, zero), wb);
    const __m128i nextRow = filters::lerp16(_mm_unpackhi_epi8(low, zero), _mm_unpackhi_epi8(high, zero), wb);
    return filters::mixCorners(row, nextRow, filters::cornerWeights(red, green));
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

// Eight opaque pixels at a time: per pixel, two gathered pairs of neighbours (rows green and
// green + 1 of the blue-interpolated table), their channels lined up as the four corners' bytes
// and summed with the corners' weights; the same arithmetic as `lookUp`, so both give the same colours.
__attribute__((target("avx2"))) int mapOpaqueRun(const std::uint32_t* table, const std::uint8_t* in,
                                                 std::uint8_t* out, int count) {
    const __m256i byte = _mm256_set1_epi32(255), low16 = _mm256_set1_epi32(0xffff);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i round = _mm256_set1_epi32(32), ones = _mm256_set1_epi16(1);
    const __m256i corners = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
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
        const __m256i weights = filters::cornerWeightsAVX2(_mm256_and_si256(red, low16), _mm256_and_si256(green, low16));
        __m256i halves[2];
        for (int half4 = 0; half4 < 2; ++half4) {
            const __m128i top = half4 ? _mm256_extracti128_si256(index, 1) : _mm256_castsi256_si128(index);
            const __m128i bottom = half4 ? _mm256_extracti128_si256(below, 1) : _mm256_castsi256_si128(below);
            const __m256i row = _mm256_i32gather_epi64(pairs, top, 4);         // pixels k..k+3: (red, red + 1) at green
            const __m256i nextRow = _mm256_i32gather_epi64(pairs, bottom, 4);  // the same at green + 1
            const int k = 4 * half4;
            // Per 128-bit lane one pixel's four corners: k and k + 2 low, k + 1 and k + 3 high.
            const auto mix = [&](__m256i four, int first) __attribute__((target("avx2"))) {
                const __m256i w = _mm256_permutevar8x32_epi32(
                    weights, _mm256_setr_epi32(first, first, first, first, first + 2, first + 2, first + 2, first + 2));
                const __m256i sums = _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(four, corners), w), ones);
                return _mm256_srli_epi32(_mm256_add_epi32(sums, round), 6);
            };
            // Words per lane: pixel k, k + 1 (low lane), k + 2, k + 3 (high lane).
            halves[half4] = _mm256_packus_epi32(mix(_mm256_unpacklo_epi64(row, nextRow), k),
                                                mix(_mm256_unpackhi_epi64(row, nextRow), k + 1));
        }
        // Pixels 0, 1, 4, 5 | 2, 3, 6, 7 → in order.
        const __m256i colours = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(halves[0], halves[1]),
                                                            _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_or_si256(colours, opaque));
    }
    return i;
}

// The axis as two byte tables for in-register lookups of all channels at once: the level, and
// the weight out of 64 that `cornerWeights` takes.
struct ByteAxis {
    alignas(64) std::uint8_t level[256];
    alignas(64) std::uint8_t weight[256];
    ByteAxis() {
        for (int v = 0; v < 256; ++v) {
            level[v] = filters::lookupAxis().index[v];
            weight[v] = static_cast<std::uint8_t>((filters::lookupAxis().weight[v] + 2) >> 2);
        }
    }
};

const ByteAxis& byteAxis() {
    static const ByteAxis a;
    return a;
}

#define PELLIX_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni")))

// Every byte through a 256-byte table held in four registers.
PELLIX_WIDE inline __m512i lookUpBytes(const __m512i table[4], __m512i v) {
    const __m512i low = _mm512_permutex2var_epi8(table[0], v, table[1]);
    const __m512i high = _mm512_permutex2var_epi8(table[2], v, table[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// Sixteen opaque pixels at a time, with the same arithmetic as `mapOpaqueRun`: the axis of every
// channel read from byte tables in registers, and each channel's four corners summed with their
// weights by one byte dot product.
PELLIX_WIDE int mapOpaqueRunWide(const std::uint32_t* table, const std::uint8_t* in, std::uint8_t* out, int count) {
    __m512i levels[4], weights[4];
    for (int q = 0; q < 4; ++q) {
        levels[q] = _mm512_load_si512(byteAxis().level + 64 * q);
        weights[q] = _mm512_load_si512(byteAxis().weight + 64 * q);
    }
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i byte = _mm512_set1_epi32(255), full = _mm512_set1_epi32(64), round = _mm512_set1_epi32(32);
    const __m512i corners = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    // Rows of pixels 0–3 (or 4–7) of eight next to the same pixels' next rows, a pixel per lane.
    const __m512i firstFour = _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11);
    const __m512i lastFour = _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15);
    // After packing, lane j holds pixels j, j + 4, j + 8, j + 12.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const auto* pairs = reinterpret_cast<const long long*>(table);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i px = _mm512_loadu_si512(in + 4 * i);
        if (_mm512_cmpneq_epi32_mask(_mm512_and_si512(px, opaque), opaque)) break;
        const __m512i level = lookUpBytes(levels, px), weight = lookUpBytes(weights, px);
        const __m512i index = _mm512_or_si512(
            _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(px, byte), 12),
                            _mm512_and_si512(_mm512_srli_epi32(level, 2), _mm512_set1_epi32(63 << 6))),
            _mm512_and_si512(_mm512_srli_epi32(level, 16), _mm512_set1_epi32(63)));
        const __m512i below = _mm512_add_epi32(index, _mm512_set1_epi32(64));
        // `cornerWeights` of every pixel.
        const __m512i wg = _mm512_and_si512(_mm512_srli_epi32(weight, 8), byte);
        const __m512i wr = _mm512_and_si512(_mm512_srli_epi32(weight, 16), byte);
        const __m512i both = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi16(wr, wg), round), 6);
        const __m512i pixelWeights = _mm512_or_si512(
            _mm512_or_si512(_mm512_add_epi32(_mm512_sub_epi32(full, _mm512_add_epi32(wr, wg)), both),
                            _mm512_slli_epi32(_mm512_sub_epi32(wr, both), 8)),
            _mm512_or_si512(_mm512_slli_epi32(_mm512_sub_epi32(wg, both), 16), _mm512_slli_epi32(both, 24)));
        __m512i sums[4];
        for (int half8 = 0; half8 < 2; ++half8) {
            const __m256i top = half8 ? _mm512_extracti64x4_epi64(index, 1) : _mm512_castsi512_si256(index);
            const __m256i bottom = half8 ? _mm512_extracti64x4_epi64(below, 1) : _mm512_castsi512_si256(below);
            const __m512i row = _mm512_i32gather_epi64(top, pairs, 4), nextRow = _mm512_i32gather_epi64(bottom, pairs, 4);
            for (int quarter = 0; quarter < 2; ++quarter) {
                const __m512i four = _mm512_permutex2var_epi64(row, quarter ? lastFour : firstFour, nextRow);
                const int k = 8 * half8 + 4 * quarter;
                const __m512i w = _mm512_permutexvar_epi32(
                    _mm512_setr_epi32(k, k, k, k, k + 1, k + 1, k + 1, k + 1, k + 2, k + 2, k + 2, k + 2, k + 3, k + 3, k + 3, k + 3),
                    pixelWeights);
                sums[2 * half8 + quarter] = _mm512_srli_epi32(_mm512_dpbusd_epi32(round, _mm512_shuffle_epi8(four, corners), w), 6);
            }
        }
        const __m512i packed = _mm512_packus_epi16(_mm512_packus_epi32(sums[0], sums[1]), _mm512_packus_epi32(sums[2], sums[3]));
        _mm512_storeu_si512(out + 4 * i, _mm512_or_si512(_mm512_permutexvar_epi32(order, packed), opaque));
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
    const bool wide = gathers && core::hasAVX512ByteDotProducts();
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
