/*
 * Turns a picture into a grey mask in three chained stages: a per-pixel product of two channels, a
 * high pass, and a table lookup that steepens contrast. The constructor links the stages once, and
 * each frame then flows through them in that order. The two row programs work on BGRA bytes and
 * carry alpha through.
 */
#include "effects/QXCIHighPassSkinSmoothingMaskGenerator.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace pellix {
namespace {

// v = 2·blue·green in bytes, ⌊(2·b·g + 127) / 255⌋ at most 255, grey with the pixel's alpha; four
// pixels at a time.
void channelOverlay(const filters::ProgramRow& row) {
    const std::uint8_t* in = row.inputs[0];
    std::uint8_t* out = row.output;
    const __m128i low = _mm_set1_epi32(0xff), alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128 scale = _mm_set1_ps(2.0f / 255), offset = _mm_set1_ps(127.0f / 255), most = _mm_set1_ps(255);
    int x = 0;
    for (; x + 4 <= row.width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
        const __m128i blue = _mm_and_si128(p, low), green = _mm_and_si128(_mm_srli_epi32(p, 8), low);
        // Each 32-bit lane holds one byte with zeros above it, so the pairwise multiply-add gives
        // the exact product, at most 65025.
        const __m128i product = _mm_madd_epi16(blue, green);
        // The cap keeps a value such as 510 (both channels 255) from spilling into the
        // neighbouring bytes when it is spread below. For blue 200 and green 100 the sum is 157.4,
        // which truncates to 157.
        const __m128 v = _mm_min_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(product), scale), offset), most);
        const __m128i grey = _mm_cvttps_epi32(v);
        const __m128i spread = _mm_or_si128(grey, _mm_or_si128(_mm_slli_epi32(grey, 8), _mm_slli_epi32(grey, 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_or_si128(spread, _mm_and_si128(p, alpha)));
    }
    // The last one to three pixels of a row, by the same formula in integers.
    for (; x < row.width; ++x) {
        const std::uint8_t* p = in + 4 * x;
        const auto v = static_cast<std::uint8_t>(std::min(255, (2 * p[0] * p[1] + 127) / 255));
        out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = v;
        out[4 * x + 3] = p[3];
    }
}

const std::array<std::uint8_t, 256>& hardLightTable() {
    // Built on first use and then shared; a byte input has only 256 possible results.
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<std::uint8_t>(std::lround(QXCIHighPassSkinSmoothingMaskGenerator::hardLight(i / 255.0) * 255));
        return t;
    }();
    return table;
}

// The hard lights of the blue channel as grey, the pixel's alpha kept.
void hardLights(const filters::ProgramRow& row) {
    const auto& table = hardLightTable();
    const auto* in = reinterpret_cast<const std::uint8_t*>(row.inputs[0]);
    std::uint8_t* out = row.output;
    for (int x = 0; x < row.width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, in + 4 * x, 4);
        // The multiplication copies the table's byte into blue, green and red without carries, as
        // it is at most 255.
        const std::uint32_t grey = table[pixel & 0xff] * 0x010101u | (pixel & 0xff000000u);
        std::memcpy(out + 4 * x, &grey, 4);
    }
}

}  // namespace

double QXCIHighPassSkinSmoothingMaskGenerator::hardLight(double x) {
    // Each pass pushes values away from 0.5, which stays put: 0.4 goes to 0.32, 0.205, then 0.084,
    // and the levels below turn that into 0. An input of 0.5 ends at 52.5/89, about 0.59.
    for (int i = 0; i < 3; ++i) x = x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
    // An 8-bit frame keeps the levelled value within 0…1 before the next stage reads it.
    return std::clamp((x - 75.0 / 255) * 255 / (164 - 75), 0.0, 1.0);
}

QXCIHighPassSkinSmoothingMaskGenerator::QXCIHighPassSkinSmoothingMaskGenerator()
    : channelOverlayFilter(std::make_shared<filters::ProgramFilter>(1, channelOverlay)),
      highPassFilter(std::make_shared<QXFxlaneStillImageHighPassFilter>()),
      hardLightFilter(std::make_shared<filters::ProgramFilter>(1, hardLights)) {
    // Holds because channelOverlay reads just the pixels of the row it writes; a program that
    // looked at neighbouring rows could not claim this.
    channelOverlayFilter->setReadsOwnRowOnly(true);
    addFilter(channelOverlayFilter);
    addFilter(highPassFilter);
    hardLightFilter->setReadsOwnRowOnly(true);
    addFilter(hardLightFilter);
    channelOverlayFilter->addTarget(highPassFilter);
    highPassFilter->addTarget(hardLightFilter);
    setInitialFilters({channelOverlayFilter});
    setTerminalFilter(hardLightFilter);
}

}  // namespace pellix
