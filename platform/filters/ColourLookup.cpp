#include "platform/filters/ColourLookup.hpp"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/Parallel.hpp"
#include "platform/core/CpuFeatures.hpp"
#include "platform/filters/ByteMix.hpp"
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

// The table's colours with blue interpolated to a blue byte value, entry [green][red], sixteen bytes
// at a time.
void blueLevel(const std::vector<std::uint32_t>& grid, int blue, std::uint8_t* out) {
    const filters::LookupAxis& a = filters::lookupAxis();
    const auto* low = reinterpret_cast<const std::uint8_t*>(&grid[a.index[blue] * 4096]);
    const auto* high = low + 4096 * 4;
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

}  // namespace

// The table with blue already interpolated for every byte value, laid out for the kernels that read
// it: entry [blue byte][green][red] holds the colours at (red, green) and (red, green + 1), channel
// by channel (blue, blue, green, green, red, red, 255, 255), so that the entries at red and red + 1
// are one 16-byte read holding the four corners of an opaque colour, each channel's pairs ready for
// a byte multiply-add.
struct ColourLookup::BlueTable {
    std::vector<std::uint64_t> greenPairs;

    static std::shared_ptr<const BlueTable> make(const std::vector<std::uint32_t>& grid) {
        auto table = std::make_shared<BlueTable>();
        // One entry more: a red at the last level reads its neighbour along red, with no weight.
        table->greenPairs.resize(256 * 4096 + 1);
        core::parallelFor(0, 256, 16, [&](int b0, int b1) {
            std::vector<std::uint32_t> level(4096 + 64);
            for (int blue = b0; blue < b1; ++blue) {
                blueLevel(grid, blue, reinterpret_cast<std::uint8_t*>(level.data()));
                // Green never rests on the last level, whose pairs are never read: it repeats itself.
                std::copy_n(&level[63 * 64], 64, &level[64 * 64]);
                auto* out = reinterpret_cast<__m128i*>(&table->greenPairs[blue * 4096]);
                const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
                for (int i = 0; i < 4096; i += 4) {
                    const __m128i row = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&level[i])), opaque);
                    const __m128i next = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&level[i + 64])), opaque);
                    _mm_storeu_si128(out++, _mm_unpacklo_epi8(row, next));
                    _mm_storeu_si128(out++, _mm_unpackhi_epi8(row, next));
                }
            }
        });
        return table;
    }
};

namespace {

// How far ahead of the pixels at hand the kernels fetch their rows, in bytes.
constexpr int kReadAhead = 4096;

// How many pixels the kernels work out table indices and weights for before they read the table:
// their indices then come back from memory instead of one by one out of vector registers, which
// costs more than the rest of a pixel's arithmetic.
constexpr int kWideChunk = 256;

// The constants of `mapOpaqueRunAVX2`'s first step, read from memory: it needs more than there are
// registers, and the compiler would rebuild them in the loop instead (and turn its multiplications
// by known numbers into longer runs of shifts and adds).
struct AxisConstants {
    __m256i by51, two, byDivisor, low6, greenRedSpread, highWord, bothSpread, full;
};

__attribute__((target("avx2"))) const AxisConstants& axisConstants() {
    static const AxisConstants c{_mm256_set1_epi16(51),
                                 _mm256_set1_epi16(2),
                                 _mm256_set1_epi16(static_cast<short>(40637)),
                                 _mm256_set1_epi16(63),
                                 _mm256_set1_epi32(static_cast<int>(0xffff00ffu)),
                                 _mm256_set1_epi32(static_cast<int>(0xffff0000u)),
                                 _mm256_set1_epi32(0x00feff01),
                                 _mm256_set1_epi32(64)};
    return c;
}

// Eight opaque pixels at a time, with the arithmetic of `lookUp`, in two steps over up to
// `kWideChunk` pixels. First each pixel's table index and its corners' weights, in 16-bit lanes
// with a pixel's green and red side by side. A byte's level × 64 + its weight out of 64 is
// ((51v + 2) × 40637) >> 17, exactly (`cornerWeights`' (weight + 2) >> 2 of the place × 256);
// where that weight would be 64 it gives the next level with weight 0, and a byte of 255 the last
// level with weight 0 instead of the one below with 64: the same corners with the same weights.
// The corners' weights as one word are then 64 + 255 g + 65535 r + 16711425 both, with g and r
// the two weights and both = (g × r + 32) >> 6. Then the table: a pixel's two neighbouring
// entries are one 16-byte read, and each channel's pairs of corners are summed with their weights
// by a byte multiply-add. The q-th of four registers holds pixels q and 4 + q, one a 128-bit lane,
// so that every step stays within lanes and the colours come out in order.
//
// With `under`, the colours are blended over those pixels by `weight` (0 … 256) with the
// arithmetic of `mixBytes` instead of stored as they are. `streamed` (for an `out` that starts a
// cache line) stores past the caches.
__attribute__((target("avx2"))) int mapOpaqueRunAVX2(const std::uint64_t* greenPairs, const std::uint8_t* in,
                                                     std::uint8_t* out, int count, const std::uint8_t* under,
                                                     int weight, bool streamed) {
    const AxisConstants& k = axisConstants();
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u)), blueByte = _mm256_set1_epi32(0xff);
    // Per pixel green in the low word, red in the high one.
    const __m256i greenRed =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(1, -1, 2, -1, 5, -1, 6, -1, 9, -1, 10, -1, 13, -1, 14, -1));
    // Levels (green, red) · (64, 1): the green and red part of the index.
    const __m256i toIndex = _mm256_set1_epi32(0x00010040);
    // (sum × 512 + 2^14) >> 15 = (sum + 32) >> 6: the weights' scale rounded away in one step.
    const __m256i rescale = _mm256_set1_epi16(512);
    const __m256i mixWeight = _mm256_set1_epi16(static_cast<short>(weight)), zero = _mm256_setzero_si256();
    // Bytes (0, 1) of the lane's q-th weight word over the entry at red (the lane's low eight bytes),
    // (2, 3) over the one at red + 1, against every channel's pair along green.
    __m256i spread[4];
    for (int q = 0; q < 4; ++q) {
        const char a = static_cast<char>(4 * q), b = static_cast<char>(a + 1), c = static_cast<char>(a + 2),
                   d = static_cast<char>(a + 3);
        spread[q] = _mm256_broadcastsi128_si256(_mm_setr_epi8(a, b, a, b, a, b, a, b, c, d, c, d, c, d, c, d));
    }
    alignas(32) std::uint32_t at[kWideChunk];
    alignas(32) std::uint32_t cornerWeights[kWideChunk];
    int i = 0;
    while (i + 8 <= count) {
        const int chunk = std::min(kWideChunk, (count - i) & ~7);
        int n = 0;
        for (; n < chunk; n += 8) {
            const std::uint8_t* p = in + 4 * (i + n);
            const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            _mm_prefetch(reinterpret_cast<const char*>(p) + kReadAhead, _MM_HINT_NTA);
            if (!_mm256_testc_si256(px, opaque)) break;
            const __m256i place = _mm256_mulhi_epu16(
                _mm256_add_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(px, greenRed), k.by51), k.two), k.byDivisor);
            const __m256i level = _mm256_srli_epi16(place, 7);
            const __m256i w = _mm256_and_si256(_mm256_srli_epi16(place, 1), k.low6);
            _mm256_store_si256(reinterpret_cast<__m256i*>(at + n),
                               _mm256_add_epi32(_mm256_slli_epi32(_mm256_and_si256(px, blueByte), 12),
                                                _mm256_madd_epi16(level, toIndex)));
            // `cornerWeights` with green and red swapped, the corners' order in the table: (red, green),
            // (red, green + 1), (red + 1, green), (red + 1, green + 1).
            const __m256i both = _mm256_mulhrs_epi16(_mm256_mullo_epi16(w, _mm256_srli_epi32(w, 16)), rescale);
            _mm256_store_si256(
                reinterpret_cast<__m256i*>(cornerWeights + n),
                _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(w, k.greenRedSpread), _mm256_and_si256(w, k.highWord)),
                                 _mm256_add_epi32(_mm256_mullo_epi32(both, k.bothSpread), k.full)));
        }
        for (int k = 0; k < n; k += 8) {
            const std::uint32_t* index = at + k;
            const __m256i pixelWeights = _mm256_load_si256(reinterpret_cast<const __m256i*>(cornerWeights + k));
            const std::size_t offset = 4 * static_cast<std::size_t>(i + k);
            if (under) _mm_prefetch(reinterpret_cast<const char*>(under + offset) + kReadAhead, _MM_HINT_NTA);
            // Per lane j of the q-th: pixel 4j + q's entries at red and at red + 1, each channel's two
            // corners summed with their weights (16-bit sums, alpha last).
            __m256i sums[4];
            for (int q = 0; q < 4; ++q) {
                const auto entries = [&](int j) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(greenPairs + index[4 * j + q]));
                };
                const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(entries(0)), entries(1), 1);
                sums[q] = _mm256_maddubs_epi16(both, _mm256_shuffle_epi8(pixelWeights, spread[q]));
            }
            // The two entries' sums added: lane j holds pixels 4j and 4j + 1 (then 4j + 2 and 4j + 3).
            const auto entriesAdded = [&](__m256i a, __m256i b) __attribute__((target("avx2"))) {
                return _mm256_mulhrs_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b)), rescale);
            };
            __m256i first = entriesAdded(sums[0], sums[1]), second = entriesAdded(sums[2], sums[3]);
            if (under) {
                // (u × (256 − w) + c × w + 128) >> 8 = u + (((c − u) × w + 128) >> 8), the second
                // term a rounding high multiply of (c − u) × 128 by w.
                const __m256i below = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + offset));
                const auto mixed = [&](__m256i u, __m256i c) __attribute__((target("avx2"))) {
                    return _mm256_add_epi16(u, _mm256_mulhrs_epi16(_mm256_slli_epi16(_mm256_sub_epi16(c, u), 7), mixWeight));
                };
                first = mixed(_mm256_unpacklo_epi8(below, zero), first);
                second = mixed(_mm256_unpackhi_epi8(below, zero), second);
            }
            auto* target = reinterpret_cast<__m256i*>(out + offset);
            if (streamed) _mm256_stream_si256(target, _mm256_packus_epi16(first, second));
            else _mm256_storeu_si256(target, _mm256_packus_epi16(first, second));
        }
        i += n;
        if (n < chunk) break;
    }
    if (streamed) _mm_sfence();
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

// GCC 12 takes the deliberately undefined operands inside its own AVX-512 intrinsics for
// uninitialised values (GCC bug 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Sixteen opaque pixels at a time, with the same arithmetic as `mapOpaqueRunAVX2`, in two steps over up
// to `kWideChunk` pixels. First each pixel's table index and its corners' weights: the axis of
// every channel read from byte tables in registers, index and weights each made by a dot product.
// Then the table: a pixel's two neighbouring entries (at red and red + 1) are one 16-byte read
// (plain loads of those beat gathers of their halves, which this processor serves about an element
// a cycle), and each channel's pairs of corners are summed with their weights by a byte
// multiply-add. The q-th of four registers holds pixels q, 4 + q, 8 + q and 12 + q, one a 128-bit
// lane, so that every step stays within lanes and the colours come out in order.
//
// With `under`, the colours are not stored as they are but blended over those pixels by `weight`
// (0 … 256), with the arithmetic of `mixBytes`: no row of colours is written and read back.
// `streamed` (for an `out` that starts a cache line) stores past the caches: for a large picture's
// rows, written whole and read later, where a store that misses the cache would first read the
// line it overwrites.
PELLIX_WIDE int mapOpaqueRunWide(const std::uint64_t* greenPairs, const std::uint8_t* in, std::uint8_t* out, int count,
                                 const std::uint8_t* under, int weight, bool streamed) {
    __m512i levels[4], weights[4], spread[4];
    for (int q = 0; q < 4; ++q) {
        levels[q] = _mm512_load_si512(byteAxis().level + 64 * q);
        weights[q] = _mm512_load_si512(byteAxis().weight + 64 * q);
        // Bytes (0, 1) of the lane's q-th weight word over the entry at red (the lane's low eight
        // bytes), (2, 3) over the one at red + 1, against every channel's pair along green.
        spread[q] = _mm512_set1_epi64(0x0100010001000100ll + 0x0101010101010101ll * 4 * q);
        spread[q] = _mm512_mask_add_epi8(spread[q], 0xff00ff00ff00ff00ull, spread[q], _mm512_set1_epi8(2));
    }
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i full = _mm512_set1_epi32(64);
    // (sum × 512 + 2^14) >> 15 = (sum + 32) >> 6: the weights' scale rounded away in one step.
    const __m512i rescale = _mm512_set1_epi16(512);
    // Levels (blue, green, red, alpha) · (0, 64, 1, 0): the green and red part of the index.
    const __m512i toIndex = _mm512_set1_epi32(0x00014000);
    // The green and red bytes of a word, where their weights stand.
    const __m512i greenAndRed = _mm512_set1_epi32(0x00ffff00);
    // The both-way weight (below 64) in bytes 1 to 3 of its word, byte 0 cleared (byte shuffle).
    const __m512i aboveFirstByte = _mm512_set4_epi32(0x0c0c0c80, 0x08080880, 0x04040480, 0x00000080);
    // Bytes 1 and 2 of every word.
    constexpr __mmask64 middleBytes = 0x6666666666666666ull;
    // As signed bytes (0, −1, −1, −1): a dot product with a word's bytes gives −(b + c + d).
    const __m512i upperBytes = _mm512_set1_epi32(int(0xffffff00u));
    // Byte 1 of every word: where the red weight lands, shifted down a byte, to face the green one
    // in a byte multiply-add.
    const __m512i secondByte = _mm512_set1_epi32(0x0000ff00);
    const __m512i mixWeight = _mm512_set1_epi16(static_cast<short>(weight));
    const __m512i zero = _mm512_setzero_si512();
    // Unsigned: an index read back needs no widening of its sign to serve as an offset.
    alignas(64) std::uint32_t at[kWideChunk];
    alignas(64) std::uint32_t cornerWeights[kWideChunk];
    int i = 0;
    while (i + 16 <= count) {
        const int chunk = std::min(kWideChunk, (count - i) & ~15);
        int n = 0;
        for (; n < chunk; n += 16) {
            const std::uint8_t* p = in + 4 * (i + n);
            const __m512i px = _mm512_loadu_si512(p);
            // The rows read are fetched a few pixels ahead (the table's reads keep the processor
            // from seeing far enough ahead by itself), as read once: the table's entries, read
            // again and again, keep the cache.
            _mm_prefetch(reinterpret_cast<const char*>(p) + kReadAhead, _MM_HINT_NTA);
            if (_mm512_cmpneq_epi32_mask(_mm512_and_si512(px, opaque), opaque)) break;
            const __m512i level = lookUpBytes(levels, px), weight = lookUpBytes(weights, px);
            _mm512_store_si512(at + n, _mm512_dpbusd_epi32(_mm512_srli_epi32(_mm512_slli_epi32(px, 24), 12), level, toIndex));
            // `cornerWeights` with green and red swapped, the corners' order in the table: (red, green),
            // (red, green + 1), (red + 1, green), (red + 1, green + 1).
            // The both-way weight, (green × red + 32) / 64, then in bytes 1 to 3.
            const __m512i both = _mm512_mulhrs_epi16(
                _mm512_maddubs_epi16(weight, _mm512_and_si512(_mm512_srli_epi32(weight, 8), secondByte)), rescale);
            const __m512i bothAbove = _mm512_shuffle_epi8(both, aboveFirstByte);
            // Bytes (0, green − both, red − both, both), each within 0 … 64; then byte 0 the rest of 64.
            const __m512i upperWeights =
                _mm512_mask_sub_epi8(bothAbove, middleBytes, _mm512_and_si512(weight, greenAndRed), bothAbove);
            _mm512_store_si512(cornerWeights + n,
                               _mm512_add_epi32(upperWeights, _mm512_dpbusd_epi32(full, upperWeights, upperBytes)));
        }
        for (int k = 0; k < n; k += 16) {
            const std::uint32_t* index = at + k;
            const __m512i pixelWeights = _mm512_load_si512(cornerWeights + k);
            const std::size_t offset = 4 * static_cast<std::size_t>(i + k);
            if (under) _mm_prefetch(reinterpret_cast<const char*>(under + offset) + kReadAhead, _MM_HINT_NTA);
            // Per lane j of the q-th: pixel 4j + q's entries at red and at red + 1, each channel's two
            // corners summed with their weights (16-bit sums, alpha last).
            __m512i sums[4];
            for (int q = 0; q < 4; ++q) {
                const auto entries = [&](int j) PELLIX_WIDE {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(greenPairs + index[4 * j + q]));
                };
                const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(entries(0)), entries(1), 1);
                const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(entries(2)), entries(3), 1);
                sums[q] = _mm512_maddubs_epi16(_mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1),
                                               _mm512_shuffle_epi8(pixelWeights, spread[q]));
            }
            // The two entries' sums added: lane j holds pixels 4j and 4j + 1 (then 4j + 2 and 4j + 3).
            const auto entriesAdded = [&](__m512i a, __m512i b) PELLIX_WIDE {
                return _mm512_mulhrs_epi16(_mm512_add_epi16(_mm512_unpacklo_epi64(a, b), _mm512_unpackhi_epi64(a, b)), rescale);
            };
            __m512i first = entriesAdded(sums[0], sums[1]), second = entriesAdded(sums[2], sums[3]);
            if (under) {
                // (u × (256 − w) + c × w + 128) >> 8 = u + (((c − u) × w + 128) >> 8), the second
                // term a rounding high multiply of (c − u) × 128 by w.
                const __m512i below = _mm512_loadu_si512(under + offset);
                const auto mixed = [&](__m512i u, __m512i c) PELLIX_WIDE {
                    return _mm512_add_epi16(u, _mm512_mulhrs_epi16(_mm512_slli_epi16(_mm512_sub_epi16(c, u), 7), mixWeight));
                };
                first = mixed(_mm512_unpacklo_epi8(below, zero), first);
                second = mixed(_mm512_unpackhi_epi8(below, zero), second);
            }
            if (streamed) _mm512_stream_si512(reinterpret_cast<__m512i*>(out + offset), _mm512_packus_epi16(first, second));
            else _mm512_storeu_si512(out + offset, _mm512_packus_epi16(first, second));
        }
        i += n;
        if (n < chunk) break;
    }
    if (streamed) _mm_sfence();
    return i;
}

#pragma GCC diagnostic pop

#undef PELLIX_WIDE

// A kernel colouring a run of opaque pixels through the table, as `mapOpaqueRunAVX2` does.
using OpaqueRun = int (*)(const std::uint64_t* greenPairs, const std::uint8_t* in, std::uint8_t* out, int count,
                          const std::uint8_t* under, int weight, bool streamed);

// The widest one the processor allows.
OpaqueRun opaqueRun() { return core::hasAVX512ByteDotProducts() ? mapOpaqueRunWide : mapOpaqueRunAVX2; }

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
    if (!blueTable_) blueTable_ = BlueTable::make(grid_);
}

void ColourLookup::mapPixels(const BlueTable* table, const std::uint8_t* in, std::uint8_t* out, int count) const {
    const std::uint32_t* grid = grid_.data();
    if (!table) {
        mapRow(grid, in, out, count);
        return;
    }
    const OpaqueRun run = opaqueRun();
    for (int x = 0; x < count;) {
        x += run(table->greenPairs.data(), in + 4 * x, out + 4 * x, count - x, nullptr, 0, false);
        // A run stops at a pixel that is not opaque (or the last few): one group the plain way.
        const int n = std::min(8, count - x);
        mapRow(grid, in + 4 * x, out + 4 * x, n);
        x += n;
    }
}

void ColourLookup::applyRowOver(const std::uint8_t* in, const std::uint8_t* under, std::uint8_t* out, int count,
                                int weight) const {
    const BlueTable* table = core::hasAVX2() ? blueTable_.get() : nullptr;
    // Colours made apart go through a small buffer, since `out` may be `under`.
    constexpr int kPiece = 256;
    std::uint8_t coloured[kPiece * 4];
    const auto apart = [&](int x, int n) {
        mapPixels(table, in + 4 * x, coloured, n);
        mixBytes(out + 4 * x, under + 4 * x, coloured, static_cast<std::size_t>(n) * 4, weight);
    };
    if (!table) {
        for (int x = 0; x < count; x += kPiece) apart(x, std::min(kPiece, count - x));
        return;
    }
    const std::uint64_t* greenPairs = table->greenPairs.data();
    const OpaqueRun run = opaqueRun();
    // Pixels `first` to `first + n` of the sixteen from `group` through the kernel and the buffer;
    // false when one of the sixteen is not opaque.
    const auto fromGroup = [&](int group, int first, int n) {
        if (count < 16 || run(greenPairs, in + 4 * group, coloured, 16, under + 4 * group, weight, false) != 16)
            return false;
        std::memcpy(out + 4 * first, coloured + 4 * (first - group), static_cast<std::size_t>(n) * 4);
        return true;
    };
    // The pixels before the first whole cache line of `out` go apart: the kernel then writes whole
    // lines, past the caches.
    const int head = std::min(count, static_cast<int>((64 - (reinterpret_cast<std::uintptr_t>(out) & 63)) & 63) / 4);
    if (head && !fromGroup(0, 0, head)) apart(0, head);
    const bool streamed = (reinterpret_cast<std::uintptr_t>(out + 4 * head) & 63) == 0;
    for (int x = head; x < count;) {
        x += run(greenPairs, in + 4 * x, out + 4 * x, count - x, under + 4 * x, weight, streamed);
        // The kernel stops at a group with a pixel that is not opaque (sixteen apart, so that the
        // next starts a cache line again) or before the last few (the last sixteen's through the buffer).
        const int n = std::min(16, count - x);
        if (n == 0) break;
        if (n == 16 || !fromGroup(count - 16, x, n)) apart(x, n);
        x += n;
    }
}

void ColourLookup::apply(const img::Bitmap& source, img::Bitmap& destination) const {
    const int width = source.width();
    const std::shared_ptr<const BlueTable> table =
        !isLarge(source) ? nullptr : blueTable_ ? blueTable_ : BlueTable::make(grid_);
    core::parallelFor(0, source.height(), std::max(1, 8192 / std::max(1, width)), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) mapPixels(table.get(), source.row(y), destination.row(y), width);
    });
}

}  // namespace pellix::filters
