#include "effects/JQVignetteFilter.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Console.hpp"
#include "platform/core/CpuFeatures.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace pellix {
namespace {

// Entries of the distance table: with the start at the centre, as the lens blur has it, the change
// read from it stays within a tenth of a level of the formula.
constexpr int kTableSize = 8192;

// GLSL's smoothstep; edges in the wrong order make a plain step at the first.
double smoothstep(double edge0, double edge1, double x) {
    if (!(edge1 > edge0)) return x >= edge0 ? 1 : 0;
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

std::string format(const char* pattern, double a, double b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

JQVignetteFilter::JQVignetteFilter() : ProgramFilter(1, [this](const filters::ProgramRow& r) { row(r); }) {
    setVignetteCenter({0.5, 0.5});
    setVignetteColor({0, 0, 0});
    setVignetteStart(0.5);
    setVignetteEnd(0.25);
    setInnerBrightness(0);
    setOuterBrightness(0);
    setImageSize({1, 1});
}

void JQVignetteFilter::setVignetteCenter(core::Point2D center) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y)) return;
    vignetteCenter_ = center;
    setPoint("vignetteCenter", center);
}

void JQVignetteFilter::setVignetteColor(std::array<float, 3> color) {
    vignetteColor_ = color;
    setFloatVec3("vignetteColor", color);
}

void JQVignetteFilter::setVignetteStart(double start) {
    if (std::isnan(start)) return;
    vignetteStart_ = start;
    setFloat("vignetteStart", static_cast<float>(start));
}

void JQVignetteFilter::setVignetteEnd(double end) {
    if (std::isnan(end)) return;
    vignetteEnd_ = end;
    setFloat("vignetteEnd", static_cast<float>(end));
}

void JQVignetteFilter::setInnerBrightness(double brightness) {
    if (std::isnan(brightness)) return;
    innerBrightness_ = brightness;
    setFloat("innerBrightness", static_cast<float>(brightness));
}

void JQVignetteFilter::setOuterBrightness(double brightness) {
    if (std::isnan(brightness)) return;
    outerBrightness_ = brightness;
    setFloat("outerBrightness", static_cast<float>(brightness));
}

void JQVignetteFilter::setImageSize(core::Size2D size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
    imageSize_ = size;
    setFloat("imageWidth", static_cast<float>(size.width));
    setFloat("imageHeight", static_cast<float>(size.height));
    if (size == core::Size2D{1, 1}) return;
    core::log(format("Image size: %f x %f", size.width, size.height));
    core::log(format("vignette center: %f, %f", vignetteCenter_.x, vignetteCenter_.y));
    core::log(format("vignette end: %f", vignetteEnd_));
}

filters::FramebufferPtr JQVignetteFilter::render(const std::vector<filters::FramebufferPtr>& inputs) {
    if (uniforms().floatValue("innerBrightness") == 0 && uniforms().floatValue("outerBrightness") == 0)
        return inputs[0];
    makePlan();
    return ProgramFilter::render(inputs);
}

void JQVignetteFilter::makePlan() {
    const filters::Uniforms& u = uniforms();
    const double width = u.floatValue("imageWidth", 1), height = u.floatValue("imageHeight", 1);
    const core::Point2D centre = u.point("vignetteCenter", {0.5, 0.5});
    plan_.width = width;
    plan_.height = height;
    plan_.cx = width * centre.x;
    plan_.cy = height * centre.y;
    const double start = u.floatValue("vignetteStart"), end = width * u.floatValue("vignetteEnd") * 1.8;
    const double inner = u.floatValue("innerBrightness"), outer = u.floatValue("outerBrightness");
    // A moving centre (the lens blur's pan) leaves the table as it was.
    const std::array<double, 4> shape{start, end, inner, outer};
    if (!plan_.delta.empty() && shape == plan_.shape) return;
    plan_.shape = shape;
    const auto levels = [&](double d) {
        const double change = 0.8 * (inner + (outer - inner) * smoothstep(start, end, d));
        return static_cast<std::int16_t>(std::lround(std::clamp(change, -1.0, 1.0) * 255));
    };
    // Past the farther edge the change no longer varies.
    const double reach = std::max({start, end, 1e-6});
    plan_.scale = kTableSize / (reach * reach);
    // The last entry is the change beyond the reach; the wide path's four-byte reads of an entry
    // take the next one too, so it is there twice.
    plan_.delta.resize(kTableSize + 2);
    for (int i = 0; i < kTableSize; ++i) plan_.delta[i] = levels(std::sqrt((i + 0.5) / plan_.scale));
    plan_.delta[kTableSize] = plan_.delta[kTableSize + 1] = levels(reach * 2);
    plan_.nextChange.resize(kTableSize + 1);
    plan_.nextChange[kTableSize] = kTableSize + 1;
    for (int i = kTableSize - 1; i >= 0; --i)
        plan_.nextChange[i] = plan_.delta[i + 1] != plan_.delta[i] ? i + 1 : plan_.nextChange[i + 1];
}

namespace {

// One pixel moved by `change` levels: premultiplied colours move by the change times their alpha
// and stay within it.
inline void shiftPixel(const std::uint8_t* in, std::uint8_t* out, int change) {
    const int alpha = in[3];
    const int step = alpha == 255 ? change : (change * alpha + (change < 0 ? -127 : 127)) / 255;
    for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(std::clamp(in[c] + step, 0, alpha));
    out[3] = static_cast<std::uint8_t>(alpha);
}

}  // namespace

namespace {

// The change of four or eight opaque pixels, at most 255 either way, added to or taken from their
// three colour bytes with saturating byte arithmetic.
inline __m128i shiftOpaque(__m128i pixels, __m128i change) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i up = _mm_and_si128(change, _mm_cmpgt_epi32(change, zero));
    const __m128i down = _mm_and_si128(_mm_sub_epi32(zero, change), _mm_cmpgt_epi32(zero, change));
    const auto spread = [](__m128i c) { return _mm_or_si128(_mm_or_si128(c, _mm_slli_epi32(c, 8)), _mm_slli_epi32(c, 16)); };
    return _mm_subs_epu8(_mm_adds_epu8(pixels, spread(up)), spread(down));
}

__attribute__((target("avx2"))) inline __m256i spread(__m256i c) {
    return _mm256_or_si256(_mm256_or_si256(c, _mm256_slli_epi32(c, 8)), _mm256_slli_epi32(c, 16));
}

__attribute__((target("avx2"))) inline __m256i shiftOpaque(__m256i pixels, __m256i change) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i up = _mm256_max_epi32(change, zero), down = _mm256_max_epi32(_mm256_sub_epi32(zero, change), zero);
    return _mm256_subs_epu8(_mm256_adds_epu8(pixels, spread(up)), spread(down));
}

// What a row needs to find each pixel's change.
struct RowGeometry {
    float sx, x0, dy2, scale;
    const std::int16_t* delta;  // with the change beyond the table as its last entry
    const std::int32_t* nextChange;

    int changeAt(int x) const {
        const float d = x * sx + x0, index = std::min((d * d + dy2) * scale, float(kTableSize));
        return delta[static_cast<int>(index)];
    }
};

// Eight pixels at a time, with the table read by gathers; answers where it stopped.
__attribute__((target("avx2,fma"))) int shiftRowAVX2(const RowGeometry& g, const std::uint8_t* in, std::uint8_t* out,
                                                 int width) {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer does not see gathers: the bytes they may read are checked here.
    if (void* bad = __asan_region_is_poisoned(const_cast<std::int16_t*>(g.delta), (kTableSize + 2) * sizeof(std::int16_t))) {
        __asan_describe_address(bad);
        std::abort();
    }
#endif
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256 last = _mm256_set1_ps(static_cast<float>(kTableSize)), step = _mm256_set1_ps(8 * g.sx);
    const __m256 scale = _mm256_set1_ps(g.scale), rowDistance = _mm256_set1_ps(g.dy2);
    __m256 dx = _mm256_add_ps(_mm256_set1_ps(g.x0), _mm256_mul_ps(_mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_ps(g.sx)));
    const int* table = reinterpret_cast<const int*>(g.delta);
    int x = 0;
    for (; x + 8 <= width; x += 8, dx = _mm256_add_ps(dx, step)) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x * 4));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(v, opaque), opaque)) != -1) break;
        const __m256i index = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_mul_ps(_mm256_fmadd_ps(dx, dx, rowDistance), scale), last));
        // The change only ever moves one way with the distance, and on one side of the centre the
        // distance only grows (or shrinks) along the eight: when their ends read the same change, so
        // do all of them, and no gather is needed. Most of a frame is such runs.
        const int sides = _mm256_movemask_ps(dx);
        const int firstIndex = _mm256_cvtsi256_si32(index), lastIndex = _mm256_extract_epi32(index, 7);
        const int first = g.delta[firstIndex], last = g.delta[lastIndex];
        const int low = std::min(firstIndex, lastIndex), high = std::max(firstIndex, lastIndex);
        const int step = g.nextChange[low];
        __m256i change;
        if ((sides == 0 || sides == 0xff) && first == last) {
            change = _mm256_set1_epi32(first);
        } else if ((sides == 0 || sides == 0xff) && step <= high && g.nextChange[step] > high) {
            // One step between the ends: the entries below it read the lower end's change, the
            // rest the higher end's.
            const __m256i beyond = _mm256_cmpgt_epi32(index, _mm256_set1_epi32(step - 1));
            change = _mm256_blendv_epi8(_mm256_set1_epi32(g.delta[low]), _mm256_set1_epi32(g.delta[high]), beyond);
        } else {
            // Two bytes at each entry: the low half of the gathered four, sign extended.
            const __m256i raw = _mm256_i32gather_epi32(table, index, 2);
            change = _mm256_srai_epi32(_mm256_slli_epi32(raw, 16), 16);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4), shiftOpaque(v, change));
    }
    return x;
}

}  // namespace

void JQVignetteFilter::row(const filters::ProgramRow& row) const {
    const Plan& p = plan_;
    const float dy = static_cast<float>(p.height * (row.y + 0.5) / row.height - p.cy);
    const RowGeometry g{static_cast<float>(p.width / row.width), static_cast<float>(0.5 * p.width / row.width - p.cx),
                        dy * dy, static_cast<float>(p.scale), p.delta.data(), p.nextChange.data()};
    const std::uint8_t* in = row.inputs[0];
    std::uint8_t* out = row.output;
    int x = core::hasAVX2AndFMA() ? shiftRowAVX2(g, in, out, row.width) : 0;
    // Four at a time from there, a pixel with some transparency on its own.
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; x + 4 <= row.width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 4));
        const int changes[4] = {g.changeAt(x), g.changeAt(x + 1), g.changeAt(x + 2), g.changeAt(x + 3)};
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, opaque), opaque)) != 0xffff) {
            for (int k = 0; k < 4; ++k) shiftPixel(in + (x + k) * 4, out + (x + k) * 4, changes[k]);
            continue;
        }
        const __m128i change = _mm_setr_epi32(changes[0], changes[1], changes[2], changes[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), shiftOpaque(v, change));
    }
    for (; x < row.width; ++x) shiftPixel(in + x * 4, out + x * 4, g.changeAt(x));
}

}  // namespace pellix
