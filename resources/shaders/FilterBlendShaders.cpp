// The filter passes' blend: the picture moved towards its filtered version by an intensity, and
// the light effect's plain copy of its composed picture.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "resources/shaders/Registration.hpp"
#include "resources/shaders/StandardVertices.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

// The intensity of buffer 0 as a weight of 0 … 256; not a number counts as 0.
inline int weightOf(const FragmentBindings& b) {
    const BoundBytes& buffer = b.buffers[0];
    float t = 0;
    if (buffer.data && buffer.length >= sizeof(float)) std::memcpy(&t, buffer.data, sizeof t);
    if (!(t > 0)) return 0;
    return t >= 1 ? 256 : static_cast<int>(std::lround(t * 256));
}

// mixRow's arithmetic on thirty-two bytes at a time; returns the bytes done.
__attribute__((target("avx2"))) std::size_t mixRowAVX2(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b,
                                                       std::size_t bytes, int w) {
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(w)), wa = _mm256_set1_epi16(static_cast<short>(256 - w));
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i low = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), wa),
                                              _mm256_mullo_epi16(_mm256_unpacklo_epi8(y, zero), wb)),
                             half),
            8);
        const __m256i high = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), wa),
                                              _mm256_mullo_epi16(_mm256_unpackhi_epi8(y, zero), wb)),
                             half),
            8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    return i;
}

bool hasAVX2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// out = (a × (256 − w) + b × w + 128) / 256 byte by byte, thirty-two or sixteen bytes at a time.
void mixRow(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes, int w) {
    std::size_t i = hasAVX2() ? mixRowAVX2(out, a, b, bytes, w) : 0;
    const __m128i wb = _mm_set1_epi16(static_cast<short>(w)), wa = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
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

// Texture 0 the picture, texture 1 the filtered picture, buffer 0 the intensity: picture +
// (filtered − picture) × intensity. Without a filtered picture the picture stays as it is.
struct FxlaneBlend {
    static constexpr bool overwrites = true;
    static float4 shade(const FragmentContext& c) {
        const float2 uv = c.uv();
        if (!c.hasTexture(1)) return c.sample(0, uv);
        return mix(c.sample(0, uv), c.sample(1, uv), weightOf(*c.bindings) / 256.0f);
    }
    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }
    static void direct(const DirectSpan& s) {
        const std::size_t bytes = static_cast<std::size_t>(s.count) * 4;
        const int w = s.sources[1] ? weightOf(*s.bindings) : 0;
        const std::uint8_t* a = s.sources[0];
        const std::uint8_t* b = s.sources[1];
        if (w == 0) std::memcpy(s.destination, a, bytes);
        else if (w == 256) std::memcpy(s.destination, b, bytes);
        else mixRow(s.destination, a, b, bytes, w);
    }
};

// The colour of texture 0.
struct LightFX {
    static constexpr bool overwrites = true;
    static float4 shade(const FragmentContext& c) { return c.sample(0, c.uv()); }
    static void direct(const DirectSpan& s) {
        if (s.sources[0]) std::memcpy(s.destination, s.sources[0], static_cast<std::size_t>(s.count) * 4);
        else std::memset(s.destination, 0, static_cast<std::size_t>(s.count) * 4);
    }
};

}  // namespace

void registerFilterBlendShaders(ShaderLibrary& library) {
    library.addVertex<2>("commonBlend_vertex", quadVertex);
    library.addFragment<FxlaneBlend>("fxlaneBlend_fragment");
    library.addFragment<LightFX>("lightFX_fragment");
}

}  // namespace pellix::shaders
