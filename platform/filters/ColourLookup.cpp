#include "platform/filters/ColourLookup.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/core/Parallel.hpp"

namespace pellix::filters {
namespace {

// Where a byte value falls among the 64 levels: the lower level and the weight of the upper one
// out of 256.
struct Axis {
    std::array<std::uint8_t, 256> index;
    std::array<std::uint16_t, 256> weight;
    Axis() {
        for (int v = 0; v < 256; ++v) {
            const int fixed = (v * 63 * 256 + 127) / 255;  // position × 256
            int i = fixed >> 8, w = fixed & 255;
            if (i >= 63) i = 62, w = 256;
            index[v] = static_cast<std::uint8_t>(i);
            weight[v] = static_cast<std::uint16_t>(w);
        }
    }
};

const Axis& axis() {
    static const Axis a;
    return a;
}

// a × (256 − w) + b × w, rounded back to bytes' scale, in 16-bit lanes.
inline __m128i lerp16(__m128i a, __m128i b, __m128i w) {
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, inverse), _mm_mullo_epi16(b, w));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

inline __m128i pairAt(const std::uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// The table's colour (bytes blue, green, red, 0) for a straight colour.
inline std::uint32_t lookUp(const std::uint32_t* grid, int red, int green, int blue) {
    const Axis& a = axis();
    const __m128i zero = _mm_setzero_si128();
    const std::uint32_t* c = grid + ((a.index[blue] * 64 + a.index[green]) * 64 + a.index[red]);
    // Rows (green, green + 1) of the two blue tiles, each a pair (red, red + 1), widened to 16 bits.
    const __m128i low = _mm_unpacklo_epi64(pairAt(c), pairAt(c + 64));
    const __m128i high = _mm_unpacklo_epi64(pairAt(c + 4096), pairAt(c + 4096 + 64));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(a.weight[blue]));
    const __m128i rows0 = lerp16(_mm_unpacklo_epi8(low, zero), _mm_unpacklo_epi8(high, zero), wb);
    const __m128i rows1 = lerp16(_mm_unpackhi_epi8(low, zero), _mm_unpackhi_epi8(high, zero), wb);
    const __m128i pair = lerp16(rows0, rows1, _mm_set1_epi16(static_cast<short>(a.weight[green])));
    const __m128i wr = _mm_set1_epi16(static_cast<short>(a.weight[red]));
    const __m128i colour = lerp16(pair, _mm_srli_si128(pair, 8), wr);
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

void ColourLookup::apply(const img::Bitmap& source, img::Bitmap& destination) const {
    const int width = source.width();
    const std::uint32_t* grid = grid_.data();
    core::parallelFor(0, source.height(), std::max(1, 8192 / std::max(1, width)), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) mapRow(grid, source.row(y), destination.row(y), width);
    });
}

}  // namespace pellix::filters
