#include "effects/JQGaussianSelectiveBlurFilter.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/CpuFeatures.hpp"

namespace pellix {
namespace {

const std::string kRadius = "excludeCircleRadius", kPoint = "excludeCirclePoint", kBlurSize = "excludeBlurSize",
                  kAspectRatio = "aspectRatio", kImageSize = "imageSize";

// A column index from a position that may lie anywhere (or be no number), kept within [lo, hi].
int column(double position, int lo, int hi) {
    if (!(position > lo)) return lo;
    if (position >= hi) return hi;
    return static_cast<int>(position);
}

// What a row's band between the circles needs for each pixel's share of the blurred picture.
struct BandGeometry {
    double sx, cx, dy2, r, b, r2, b2;
};

// Four pixels of the band at a time, with the scalar loop's arithmetic step for step (so the same
// shares, and so the same bytes): the blurred share out of 256 is 256 beyond r and 0 within b,
// which blend to the blurred and the sharp pixel exactly. Answers where it stopped.
__attribute__((target("avx2"))) int blendBandAVX2(const BandGeometry& g, const std::uint8_t* sharp,
                                                  const std::uint8_t* blurred, std::uint8_t* out, int x0, int x1) {
    const __m256d sx = _mm256_set1_pd(g.sx), cx = _mm256_set1_pd(g.cx), dy2 = _mm256_set1_pd(g.dy2);
    const __m256d b = _mm256_set1_pd(g.b), r2 = _mm256_set1_pd(g.r2), b2 = _mm256_set1_pd(g.b2);
    const __m256d width = _mm256_set1_pd(g.r - g.b), low = _mm256_set1_pd(0.2), rise = _mm256_set1_pd(0.8);
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1), scale = _mm256_set1_pd(256), half = _mm256_set1_pd(0.5);
    const __m256i full = _mm256_set1_epi16(256), round = _mm256_set1_epi16(128);
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        const __m256d centres = _mm256_add_pd(_mm256_set1_pd(x), _mm256_setr_pd(0.5, 1.5, 2.5, 3.5));
        const __m256d dx = _mm256_sub_pd(_mm256_mul_pd(centres, sx), cx);
        const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), dy2);
        const __m256d t = _mm256_add_pd(low, _mm256_div_pd(_mm256_mul_pd(rise, _mm256_sub_pd(_mm256_sqrt_pd(d2), b)), width));
        __m256d share = _mm256_add_pd(_mm256_mul_pd(_mm256_min_pd(_mm256_max_pd(t, zero), one), scale), half);
        // As the scalar loop decides: beyond r first, then within b.
        share = _mm256_blendv_pd(share, zero, _mm256_cmp_pd(d2, b2, _CMP_LE_OQ));
        share = _mm256_blendv_pd(share, scale, _mm256_cmp_pd(d2, r2, _CMP_GE_OQ));
        // Each pixel's share on its four channels' words.
        const __m128i shares = _mm256_cvttpd_epi32(share);
        const __m128i pairs = _mm_unpacklo_epi16(_mm_packus_epi32(shares, shares), _mm_packus_epi32(shares, shares));
        const __m256i wb = _mm256_set_m128i(_mm_unpackhi_epi32(pairs, pairs), _mm_unpacklo_epi32(pairs, pairs));
        const __m256i s = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sharp + 4 * x)));
        const __m256i bl = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blurred + 4 * x)));
        const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, _mm256_sub_epi16(full, wb)),
                                                              _mm256_mullo_epi16(bl, wb)), round);
        const __m256i bytes = _mm256_packus_epi16(_mm256_srli_epi16(sum, 8), _mm256_setzero_si256());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0b1000)));
    }
    return x;
}

// The selective-focus program: sharp where d ≤ b, blurred where d ≥ r, and between them the
// blurred picture's share rising from 0.2 to 1, with d the distance of the pixel's centre from the
// circle's centre in pixels of the full picture. Most of a row is plain copies: only the columns
// near the two circles' edges are worked out pixel by pixel. When the blur passed its input through
// unchanged, the sharp and the blurred picture are one, and so is the result.
class SelectiveFocusFilter : public filters::ProgramFilter {
public:
    SelectiveFocusFilter() : ProgramFilter(2, [this](const filters::ProgramRow& r) { row(r); }) {}

protected:
    filters::FramebufferPtr render(const std::vector<filters::FramebufferPtr>& inputs) override {
        if (inputs[0] == inputs[1]) return inputs[0];
        const filters::Uniforms& u = uniforms();
        const core::Size2D image = u.size(kImageSize, {1, 1});
        const core::Point2D point = u.point(kPoint, {0.5, 0.5});
        plan_ = {image.width, image.height, image.width * point.x, image.height * point.y,
                 image.width * u.floatValue(kRadius), image.width * u.floatValue(kBlurSize)};
        return ProgramFilter::render(inputs);
    }

private:
    // The uniforms in pixels of the full picture, worked out once per frame.
    struct Plan {
        double width, height, cx, cy, r, b;
    };

    void row(const filters::ProgramRow& row) const {
        const auto [width, height, cx, cy, r, b] = plan_;
        const double sx = width / row.width;  // picture pixels per output pixel
        const double dy = height * (row.y + 0.5) / row.height - cy, dy2 = dy * dy;
        const std::uint8_t* sharp = row.inputs[0];
        const std::uint8_t* blurred = row.inputs[1];
        std::uint8_t* out = row.output;
        const int w = row.width;
        const auto copy = [&](const std::uint8_t* from, int x0, int x1) {
            if (x1 > x0) std::memcpy(out + x0 * 4, from + x0 * 4, static_cast<std::size_t>(x1 - x0) * 4);
        };
        if (!(r > 0) || !(dy2 < r * r)) {
            copy(blurred, 0, w);
            return;
        }
        // Columns a whole pixel or more outside the circle of radius r are blurred for sure, those
        // a whole pixel or more inside the circle of radius b sharp for sure.
        const double half = std::sqrt(r * r - dy2);
        const int xa = column(std::floor((cx - half) / sx - 1.5) + 1, 0, w);
        const int xb = column(std::ceil((cx + half) / sx + 0.5), xa, w);
        int xs = xa, xe = xa;
        const double sure = std::min(b, r);  // within r − a pixel, d ≤ b means sharp even when b > r
        if (sure > 0 && dy2 < sure * sure) {
            const double halfSharp = std::sqrt(sure * sure - dy2);
            xs = column(std::ceil((cx - halfSharp) / sx + 0.5), xa, xb);
            xe = column(std::floor((cx + halfSharp) / sx - 1.5) + 1, xs, xb);
        }
        copy(blurred, 0, xa);
        copy(blurred, xb, w);
        copy(sharp, xs, xe);
        const double r2 = r * r, b2 = b > 0 ? b * b : -1;
        const BandGeometry geometry{sx, cx, dy2, r, b, r2, b2};
        const auto band = [&](int x0, int x1) {
            if (core::hasAVX2()) x0 = blendBandAVX2(geometry, sharp, blurred, out, x0, x1);
            for (int x = x0; x < x1; ++x) {
                const double dx = (x + 0.5) * sx - cx, d2 = dx * dx + dy2;
                const int i = x * 4;
                if (d2 >= r2) std::memcpy(out + i, blurred + i, 4);
                else if (d2 <= b2) std::memcpy(out + i, sharp + i, 4);
                else {
                    const double t = 0.2 + 0.8 * (std::sqrt(d2) - b) / (r - b);
                    const int wb = static_cast<int>(std::clamp(t, 0.0, 1.0) * 256 + 0.5), ws = 256 - wb;
                    for (int c = 0; c < 4; ++c)
                        out[i + c] = static_cast<std::uint8_t>((sharp[i + c] * ws + blurred[i + c] * wb + 128) >> 8);
                }
            }
        };
        band(xa, xs);
        band(xe, xb);
    }

    Plan plan_{};
};

}  // namespace

JQGaussianSelectiveBlurFilter::JQGaussianSelectiveBlurFilter()
    : blurFilter(std::make_shared<filters::GaussianBlurFilter>()),
      selectiveFocusFilter(std::make_shared<SelectiveFocusFilter>()) {
    addFilter(blurFilter);
    addFilter(selectiveFocusFilter);
    blurFilter->addTarget(selectiveFocusFilter, 1);
    setInitialFilters({blurFilter, selectiveFocusFilter});
    setTerminalFilter(selectiveFocusFilter);

    setBlurRadiusInPixels(5);
    setExcludeCircleRadius(0.1875);
    setExcludeCirclePoint({0.5, 0.5});
    setExcludeBlurSize(0.09375);
    setImageSize({1, 1});
}

void JQGaussianSelectiveBlurFilter::setExcludeCircleRadius(double radius) {
    if (std::isnan(radius)) return;
    excludeCircleRadius_ = radius;
    selectiveFocusFilter->setFloat(kRadius, static_cast<float>(radius));
}

void JQGaussianSelectiveBlurFilter::setExcludeCirclePoint(core::Point2D point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;
    excludeCirclePoint_ = point;
    selectiveFocusFilter->setPoint(kPoint, point);
}

void JQGaussianSelectiveBlurFilter::setExcludeBlurSize(double size) {
    if (std::isnan(size)) return;
    excludeBlurSize_ = size;
    selectiveFocusFilter->setFloat(kBlurSize, static_cast<float>(size));
}

void JQGaussianSelectiveBlurFilter::setAspectRatio(double ratio) {
    hasOverriddenAspectRatio_ = true;
    setRatio(ratio);
}

void JQGaussianSelectiveBlurFilter::setRatio(double ratio) {
    if (std::isnan(ratio)) return;
    aspectRatio_ = ratio;
    selectiveFocusFilter->setFloat(kAspectRatio, static_cast<float>(ratio));
}

void JQGaussianSelectiveBlurFilter::setImageSize(core::Size2D size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
    imageSize_ = size;
    selectiveFocusFilter->setSize(kImageSize, size);
}

void JQGaussianSelectiveBlurFilter::setInputSize(core::Size2D size, int index) {
    const core::Size2D old = index == 0 ? selectiveFocusFilter->inputSize(0) : core::Size2D{};
    FilterGroup::setInputSize(size, index);
    if (!hasOverriddenAspectRatio_ && index == 0 && !size.isEmpty() && size != old)
        setRatio(size.width / size.height);
}

}  // namespace pellix
