#include "effects/QXFxlaneStillImageHighPassFilter.hpp"

#include <emmintrin.h>

#include <algorithm>

namespace pellix {
namespace {

// Bytes: picture − blurred + 128 (half of 255 rounded up), kept within a byte; alpha the picture's.
// Sixteen bytes at a time: with both biased by 128 into signed bytes, a saturating subtraction
// clamps the difference, and the bias back makes it 128-centred.
void difference(const filters::ProgramRow& row) {
    const std::uint8_t* picture = row.inputs[0];
    const std::uint8_t* blurred = row.inputs[1];
    std::uint8_t* out = row.output;
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const int bytes = row.width * 4;
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blurred + i));
        const __m128i d = _mm_xor_si128(_mm_subs_epi8(_mm_xor_si128(p, bias), _mm_xor_si128(b, bias)), bias);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_andnot_si128(alpha, d), _mm_and_si128(p, alpha)));
    }
    for (; i < bytes; ++i) out[i] = (i & 3) == 3 ? picture[i] : static_cast<std::uint8_t>(std::clamp(picture[i] - blurred[i] + 128, 0, 255));
}

}  // namespace

QXFxlaneStillImageHighPassFilter::QXFxlaneStillImageHighPassFilter()
    : blurFilter(std::make_shared<filters::GaussianBlurFilter>()),
      differenceFilter(std::make_shared<filters::ProgramFilter>(2, difference)) {
    addFilter(blurFilter);
    differenceFilter->setReadsOwnRowOnly(true);
    addFilter(differenceFilter);
    blurFilter->addTarget(differenceFilter, 1);
    // The blur first: an output added to the group feeds the input index its first filter offers.
    setInitialFilters({blurFilter, differenceFilter});
    setTerminalFilter(differenceFilter);
}

}  // namespace pellix
