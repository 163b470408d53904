// The accessory drawn into a free four-cornered shape, and the colour brush.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "resources/shaders/MaskBlend.hpp"
#include "resources/shaders/Registration.hpp"
#include "platform/core/CpuFeatures.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

// Points of the accessory's shape, in double precision: corners come as any single-precision
// numbers, and products of four of them stay finite.
struct Vec {
    double x = 0, y = 0;
    friend Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
};

double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

// The four corners of the accessory (fragment buffer 0, eight floats) in the drawable's normalised
// coordinates: x −1 … 1 from the left edge, y −1 … 1 from the top edge, as the accessories layer
// gives them. The picture's top-left, top-right, bottom-right and bottom-left corners land on
// corners 0, 1, 2 and 3, in whichever order these lie on the drawable (turned or mirrored alike),
// and its inside through the bilinear mapping between them, which keeps the sides straight and
// their midpoints on the picture's side midpoints.
class Quad {
public:
    explicit Quad(const FragmentBindings& b) {
        float corners[8] = {};
        if (b.buffers[0].data && b.buffers[0].length >= sizeof corners) std::memcpy(corners, b.buffers[0].data, sizeof corners);
        for (int i = 0; i < 4; ++i) c_[i] = {corners[2 * i], corners[2 * i + 1]};
        valid_ = std::all_of(std::begin(corners), std::end(corners), [](float v) { return std::isfinite(v); });
        e_ = c_[1] - c_[0];
        f_ = c_[3] - c_[0];
        g_ = c_[0] - c_[1] + c_[2] - c_[3];
        ef_ = cross(e_, f_);
        const double size = std::abs(e_.x) + std::abs(e_.y) + std::abs(f_.x) + std::abs(f_.y);
        // A parallelogram maps affinely: moved, scaled and turned accessories stay one.
        affine_ = std::abs(g_.x) + std::abs(g_.y) <= 1e-5 * size;
        if (affine_ && !(std::abs(ef_) > 1e-12 * size * size)) valid_ = false;  // no area
    }

    bool valid() const { return valid_; }
    bool affine() const { return affine_; }

    // The smallest and largest x of the corners' hull on the line y (false when it misses).
    bool rowExtent(double y, double& lo, double& hi) const {
        lo = INFINITY;
        hi = -INFINITY;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) {
                const Vec p = c_[i], q = c_[j];
                if ((y < p.y && y < q.y) || (y > p.y && y > q.y)) continue;
                double x0 = p.x, x1 = q.x;
                if (p.y != q.y) x0 = x1 = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
                lo = std::min({lo, x0, x1});
                hi = std::max({hi, x0, x1});
            }
        return lo <= hi;
    }

    // The picture coordinate (u, v) of a point, each 0 … 1 inside the shape; false outside.
    bool locate(Vec p, double& u, double& v) const {
        const Vec h = p - c_[0];
        if (affine_) {
            u = cross(h, f_) / ef_;
            v = cross(e_, h) / ef_;
            return inside(u) && inside(v);
        }
        // h = e·u + f·v + g·u·v: a quadratic in v, solved in the form that loses no digits.
        const double k2 = cross(g_, f_), k1 = ef_ + cross(h, g_), k0 = cross(h, e_);
        const double discriminant = k1 * k1 - 4 * k0 * k2;
        if (!(discriminant >= 0)) return false;
        const double q = -0.5 * (k1 + std::copysign(std::sqrt(discriminant), k1));
        for (const double candidate : {q / k2, k0 / q}) {
            if (!inside(candidate)) continue;
            const double dx = e_.x + g_.x * candidate, dy = e_.y + g_.y * candidate;
            const double w = std::abs(dx) >= std::abs(dy) ? (h.x - f_.x * candidate) / dx : (h.y - f_.y * candidate) / dy;
            if (inside(w)) {
                u = w;
                v = candidate;
                return true;
            }
        }
        return false;
    }

    // Picture coordinates per pixel step along x, in the affine case.
    Vec affineStep(double dx) const { return {f_.y * dx / ef_, -e_.y * dx / ef_}; }

private:
    static bool inside(double t) { return t >= 0 && t <= 1; }

    Vec c_[4];
    Vec e_, f_, g_;
    double ef_ = 0;
    bool affine_ = false;
    bool valid_ = false;
};

// The accessory's opacity (fragment buffer 1) as a weight of 0 … 256; not a number is 0.
int opacityWeight(const FragmentBindings& b) {
    const float opacity = b.buffers[1].value<float>();
    if (!(opacity > 0)) return 0;
    return opacity >= 1 ? 256 : static_cast<int>(std::lround(opacity * 256));
}

// The accessory's filtering, per channel: its four neighbours mixed along y, then along x, with
// 8-bit weights, then times the fade weight (0 … 256); each step is a + ((b − a) × w + 128) >> 8,
// the same arithmetic as the 16-bit lanes below, so every path gives the same colours.
inline int mixChannel(int a, int b, int w) { return a + (((b - a) * w + 128) >> 8); }

inline std::uint32_t filtered(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br, int wx, int wy,
                              int weight) {
    std::uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto channel = [&](std::uint32_t p) { return static_cast<int>((p >> shift) & 255); };
        const int left = mixChannel(channel(tl), channel(bl), wy), right = mixChannel(channel(tr), channel(br), wy);
        int c = mixChannel(left, right, wx);
        if (weight != 256) c = (c * weight + 128) >> 8;
        colour |= static_cast<std::uint32_t>(c) << shift;
    }
    return colour;
}

// w × 128 in every 16-bit lane, for every 8-bit weight w: what the rounding high multiplication
// takes to give (x × w + 128) >> 8.
struct LaneWeights {
    alignas(16) std::int16_t lanes[256][8];
};

const LaneWeights& laneWeights() {
    static const LaneWeights table = [] {
        LaneWeights t{};
        for (int w = 0; w < 256; ++w)
            for (int k = 0; k < 8; ++k) t.lanes[w][k] = static_cast<std::int16_t>(w * 128);
        return t;
    }();
    return table;
}

__attribute__((target("avx2"))) inline __m256i lanes(int a, int b) {
    const LaneWeights& t = laneWeights();
    return _mm256_setr_m128i(_mm_load_si128(reinterpret_cast<const __m128i*>(t.lanes[a])),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(t.lanes[b])));
}

// `filtered` for two pixels, one in each 128-bit half of `neighbours` (top left, top right,
// bottom left, bottom right, a pixel per 32 bits); the colours in the low 32 bits of each half.
__attribute__((target("avx2"))) inline __m256i filteredPair(__m256i neighbours, int wxa, int wxb, int wya, int wyb,
                                                            int weightA, int weightB) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_unpacklo_epi8(neighbours, zero), bottom = _mm256_unpackhi_epi8(neighbours, zero);
    // Along y: the left and right neighbours of each pixel as 16-bit lanes.
    const __m256i column = _mm256_add_epi16(top, _mm256_mulhrs_epi16(_mm256_sub_epi16(bottom, top), lanes(wya, wyb)));
    // Along x: the right one's lanes brought under the left one's.
    const __m256i right = _mm256_srli_si256(column, 8);
    __m256i colour = _mm256_add_epi16(column, _mm256_mulhrs_epi16(_mm256_sub_epi16(right, column), lanes(wxa, wxb)));
    if (weightA != 256 || weightB != 256) {
        // A weight of 256 (the colour itself) is 255 with the colour added back once more.
        const __m256i scaled = _mm256_mulhrs_epi16(colour, lanes(std::min(weightA, 255), std::min(weightB, 255)));
        const __m256i whole = _mm256_setr_m128i(weightA == 256 ? _mm_set1_epi16(-1) : _mm_setzero_si128(),
                                                weightB == 256 ? _mm_set1_epi16(-1) : _mm_setzero_si128());
        colour = _mm256_blendv_epi8(scaled, colour, whole);
    }
    return _mm256_packus_epi16(colour, colour);
}

// The opacity with the erase mask's blue taken off.
inline int fadeWeight(int opacity, const std::uint8_t* maskPixel) {
    return maskPixel && maskPixel[0] ? opacity * (255 - maskPixel[0]) / 255 : opacity;
}

// The accessory at a position in 1/65536 texel units (texel i's centre at 65536 i), its neighbours
// clamped to the edge of the texture.
inline std::uint32_t sampleAt(const Texture& t, std::int64_t x, std::int64_t y, int weight) {
    const int w = t.width(), h = t.height();
    const auto x0 = static_cast<int>(std::clamp<std::int64_t>(x >> 16, -1, w)), y0 = static_cast<int>(std::clamp<std::int64_t>(y >> 16, -1, h));
    const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    const auto* top = reinterpret_cast<const std::uint32_t*>(t.row(std::clamp(y0, 0, h - 1)));
    const auto* bottom = reinterpret_cast<const std::uint32_t*>(t.row(std::clamp(y0 + 1, 0, h - 1)));
    return filtered(top[xa], top[xb], bottom[xa], bottom[xb], static_cast<int>(x >> 8) & 255,
                    static_cast<int>(y >> 8) & 255, weight);
}

// A run of pixels whose four neighbours all lie inside the texture: where the texels are, the
// positions (x, y) and steps in 1/65536 texel units (within 32 bits for textures under 8192 texels
// a side), the mask at the run's first pixel (or none). Everything the loops read is a value of
// their own, so that writing the pixels makes the compiler reload nothing.
struct InteriorRun {
    const std::uint8_t* texels;
    std::size_t stride;
    const std::uint8_t* mask;
    std::int32_t x, y, dx, dy;
    int count, opacity;
};

// The neighbours of the texel at (x, y): the pair there and the pair a row below.
inline __m128i neighbours(const std::uint8_t* texels, std::size_t stride, std::int32_t x, std::int32_t y) {
    const std::uint8_t* p = texels + static_cast<std::size_t>(y >> 16) * stride + static_cast<std::size_t>(x >> 16) * 4;
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)));
}

// Two pixels at a time; answers how many it drew.
__attribute__((target("avx2"))) int drawPairs(const InteriorRun r, std::uint32_t* __restrict out) {
    int i = 0;
    for (std::int32_t px = r.x, py = r.y; i + 2 <= r.count; i += 2, px += 2 * r.dx, py += 2 * r.dy) {
        const std::int32_t qx = px + r.dx, qy = py + r.dy;
        int weightA = r.opacity, weightB = r.opacity;
        if (r.mask) {
            std::uint64_t two;
            std::memcpy(&two, r.mask + i * 4, 8);
            if (two & 0x000000ff000000ffull) {
                weightA = fadeWeight(r.opacity, r.mask + i * 4);
                weightB = fadeWeight(r.opacity, r.mask + i * 4 + 4);
            }
        }
        const __m256i both = _mm256_setr_m128i(neighbours(r.texels, r.stride, px, py), neighbours(r.texels, r.stride, qx, qy));
        const __m256i colours =
            filteredPair(both, (px >> 8) & 255, (qx >> 8) & 255, (py >> 8) & 255, (qy >> 8) & 255, weightA, weightB);
        out[i] = static_cast<std::uint32_t>(_mm256_extract_epi32(colours, 0));
        out[i + 1] = static_cast<std::uint32_t>(_mm256_extract_epi32(colours, 4));
    }
    return i;
}

// A run along a row of the picture (no turn) steps over at most this many texels a pixel for the
// two texel rows to be mixed along y once for the whole run: beyond it, most mixed texels would go unused.
constexpr std::int32_t kMostTexelsPerPixelMixedOnce = 4 << 16;

// `count` texels of the row below `top` mixed with those of `below` by the 8-bit weight w (the
// first step of `filtered`), 16 channels a step.
__attribute__((target("avx2"))) void mixTexelRows(const std::uint8_t* top, const std::uint8_t* below, int w, int count,
                                                  std::uint8_t* __restrict out) {
    const __m256i zero = _mm256_setzero_si256(), weight = _mm256_set1_epi16(static_cast<std::int16_t>(w * 128));
    const int bytes = count * 4;
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        _mm_prefetch(reinterpret_cast<const char*>(top + i + 1024), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(below + i + 1024), _MM_HINT_T0);
        // The row after: the next row of pixels mostly reads it, and fetching it now spares the
        // wait at that row's start.
        _mm_prefetch(reinterpret_cast<const char*>(below + (below - top) + i), _MM_HINT_T1);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + i));
        const __m256i aLow = _mm256_unpacklo_epi8(a, zero), aHigh = _mm256_unpackhi_epi8(a, zero);
        const __m256i low = _mm256_add_epi16(aLow, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(b, zero), aLow), weight));
        const __m256i high = _mm256_add_epi16(aHigh, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(b, zero), aHigh), weight));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    for (; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(mixChannel(top[i], below[i], w));
}

// Four 16-bit weights (lanes 0 to 3 of `four`) spread as `filteredPair` takes them: the first and
// third pixel's weight across the two halves of `even`, the second and fourth's across `odd`'s.
__attribute__((target("avx2"))) inline void spreadWeights(__m128i four, __m256i& even, __m256i& odd) {
    const __m256i both = _mm256_broadcastsi128_si256(four);
    even = _mm256_shuffle_epi8(both, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4,
                                                      5, 4, 5, 4, 5, 4, 5, 4, 5));
    odd = _mm256_shuffle_epi8(both, _mm256_setr_epi8(2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6,
                                                     7, 6, 7, 6, 7, 6, 7, 6, 7));
}

// A run whose pixels all read the same two texel rows (dy = 0): those rows are mixed along y once,
// into `mixed`, then every pixel mixes its two neighbours there along x, four pixels a step. The
// fade of a weight w is the colour c plus (c × (w − 256) + 128) >> 8, which is (c × w + 128) >> 8.
__attribute__((target("avx2"))) void drawAlongRow(const InteriorRun r, std::uint32_t* __restrict out) {
    thread_local std::vector<std::uint8_t> mixed;
    const std::int32_t lastX = r.x + r.dx * (r.count - 1);
    const int firstTexel = std::min(r.x, lastX) >> 16, texels = (std::max(r.x, lastX) >> 16) - firstTexel + 2;
    if (mixed.size() < std::size_t(texels) * 4 + 8) mixed.resize(std::size_t(texels) * 4 + 8);
    const std::uint8_t* top = r.texels + static_cast<std::size_t>(r.y >> 16) * r.stride + std::size_t(firstTexel) * 4;
    mixTexelRows(top, top + r.stride, (r.y >> 8) & 255, texels, mixed.data());
    const std::uint8_t* row = mixed.data();  // texel firstTexel first
    const __m128i rowStart = _mm_set1_epi32(firstTexel);

    const __m256i zero = _mm256_setzero_si256();
    const __m128i fadeAll = _mm_set1_epi16(static_cast<std::int16_t>((r.opacity - 256) * 128));
    __m128i at = _mm_setr_epi32(r.x, r.x + r.dx, r.x + 2 * r.dx, r.x + 3 * r.dx);
    const __m128i step = _mm_set1_epi32(4 * r.dx), low8 = _mm_set1_epi32(255);
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    int i = 0;
    for (; i + 4 <= r.count; i += 4, at = _mm_add_epi32(at, step)) {
        // Each pixel's two neighbours, 8 bytes; pixels 0 and 2 in `even`, 1 and 3 in `odd`.
        alignas(16) std::int32_t texel[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(texel), _mm_slli_epi32(_mm_sub_epi32(_mm_srli_epi32(at, 16), rowStart), 2));
        const __m128i first = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + texel[0])),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + texel[1])));
        const __m128i second = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + texel[2])),
                                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + texel[3])));
        const __m256i pairs = _mm256_setr_m128i(first, second);
        const __m256i even = _mm256_unpacklo_epi8(pairs, zero), odd = _mm256_unpackhi_epi8(pairs, zero);
        __m256i wEven, wOdd;
        const __m128i wx = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(at, 8), low8), 7);
        spreadWeights(_mm_packs_epi32(wx, wx), wEven, wOdd);
        __m256i colourEven = _mm256_add_epi16(even, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_srli_si256(even, 8), even), wEven));
        __m256i colourOdd = _mm256_add_epi16(odd, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_srli_si256(odd, 8), odd), wOdd));
        __m128i fade = fadeAll;
        bool fading = r.opacity != 256;
        if (r.mask) {
            const __m128i coverage = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r.mask + i * 4)), low8);
            if (!_mm_testz_si128(coverage, coverage)) {
                alignas(16) std::int32_t blue[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(blue), coverage);
                const auto lane = [&](int k) { return static_cast<std::int16_t>((r.opacity * (255 - blue[k]) / 255 - 256) * 128); };
                fade = _mm_setr_epi16(lane(0), lane(1), lane(2), lane(3), 0, 0, 0, 0);
                fading = true;
            }
        }
        if (fading) {
            __m256i fEven, fOdd;
            spreadWeights(fade, fEven, fOdd);
            colourEven = _mm256_add_epi16(colourEven, _mm256_mulhrs_epi16(colourEven, fEven));
            colourOdd = _mm256_add_epi16(colourOdd, _mm256_mulhrs_epi16(colourOdd, fOdd));
        }
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(colourEven, colourOdd), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
    }
    for (std::int32_t px = r.x + r.dx * i; i < r.count; ++i, px += r.dx) {
        const auto* pair = reinterpret_cast<const std::uint32_t*>(row + std::size_t((px >> 16) - firstTexel) * 4);
        out[i] = filtered(pair[0], pair[1], pair[0], pair[1], (px >> 8) & 255, 0,
                          fadeWeight(r.opacity, r.mask ? r.mask + i * 4 : nullptr));
    }
}

void draw(const InteriorRun r, std::uint32_t* __restrict out) {
    if (core::hasAVX2() && r.dy == 0 && std::abs(r.dx) <= kMostTexelsPerPixelMixedOnce && r.count >= 8)
        return drawAlongRow(r, out);
    int i = core::hasAVX2() ? drawPairs(r, out) : 0;
    for (std::int32_t px = r.x + r.dx * i, py = r.y + r.dy * i; i < r.count; ++i, px += r.dx, py += r.dy) {
        const auto* top = reinterpret_cast<const std::uint32_t*>(r.texels + static_cast<std::size_t>(py >> 16) * r.stride) + (px >> 16);
        const auto* bottom = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(top) + r.stride);
        out[i] = filtered(top[0], top[1], bottom[0], bottom[1], (px >> 8) & 255, (py >> 8) & 255,
                          fadeWeight(r.opacity, r.mask ? r.mask + i * 4 : nullptr));
    }
}

std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Narrows [first, last] to the i with lo ≤ start + step × i < hi.
void keepWithin(std::int64_t start, std::int64_t step, std::int64_t lo, std::int64_t hi, int& first, int& last) {
    if (step == 0) {
        if (start < lo || start >= hi) first = last + 1;
        return;
    }
    const auto ceilDivide = [](std::int64_t a, std::int64_t b) { return -floorDivide(-a, b); };
    std::int64_t from, to;
    if (step > 0) {
        from = ceilDivide(lo - start, step);
        to = floorDivide(hi - 1 - start, step);
    } else {
        from = ceilDivide(hi - 1 - start, step);
        to = floorDivide(lo - start, step);
    }
    first = static_cast<int>(std::max<std::int64_t>(first, from));
    last = static_cast<int>(std::min<std::int64_t>(last, to));
}

// Transparent black over `count` pixels. The drawable mostly holds it there already from an
// earlier frame, and reading a run costs less than writing it, so only runs that are not clear
// are written.
inline void clearPixels(std::uint32_t* pixels, int count) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        auto* run = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(run), _mm_loadu_si128(run + 1)),
                                         _mm_or_si128(_mm_loadu_si128(run + 2), _mm_loadu_si128(run + 3)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xffff) continue;
        for (int k = 0; k < 4; ++k) _mm_storeu_si128(run + k, zero);
    }
    // The few pixels left, mostly a strip a moved accessory uncovered: stores of their own, as a
    // call to memset costs more than they do.
    for (const int block : {8, 4})
        if (i + block <= count) {
            for (int k = 0; k < block; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i + k), zero);
            i += block;
        }
    if (i + 2 <= count) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + i), zero);
        i += 2;
    }
    if (i < count) pixels[i] = 0;
}

// Texture 0 the accessory picture, texture 1 the erase mask (its blue channel hides the accessory
// where painted; read at the drawn pixel, where the brush paints), buffers 0 the corners and 1 the
// opacity. Transparent black outside the shape; every pixel of the quad is written, so what the
// target held before plays no part.
struct Accessories {
    static float4 shade(const FragmentContext& c) {
        const Quad quad(*c.bindings);
        const float2 at = c.uv();
        double u, v;
        if (!quad.valid() || !quad.locate({2.0 * at.x - 1, 2.0 * at.y - 1}, u, v)) return {};
        const float keep = opacityWeight(*c.bindings) / 256.0f * (1 - c.sample(1, at).z);
        return c.sample(0, {static_cast<float>(u), static_cast<float>(v)}) * keep;
    }

    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }

    static void direct(const DirectSpan& s) {
        auto* out = reinterpret_cast<std::uint32_t*>(s.destination);
        const auto clear = [&](int from, int to) {
            if (to > from) clearPixels(out + (from - s.x), to - from);
        };
        const FragmentBindings& b = *s.bindings;
        const Quad quad(b);
        const int opacity = opacityWeight(b);
        const Texture& picture = *b.textures[0];
        // In the direct path every texture has the drawable's size.
        const double width = picture.width(), height = picture.height();
        const double y = 2 * (s.y + 0.5) / height - 1;
        double lo, hi;
        const int end = s.x + s.count;
        if (!quad.valid() || opacity == 0 || !quad.rowExtent(y, lo, hi)) return clear(s.x, end);
        // Columns whose centres x = 2 (i + ½) / width − 1 lie within [lo, hi], one extra each side.
        const auto column = [&](double position) { return static_cast<int>(std::clamp(position, s.x - 1.0, double(end))); };
        const int first = std::max(s.x, column(std::floor((lo + 1) * width / 2 - 0.5)));
        const int last = std::min(end - 1, column(std::ceil((hi + 1) * width / 2 - 0.5)));
        const std::uint8_t* mask = s.sources[1];
        const auto maskAt = [&](int i) { return mask ? mask + (i - s.x) * 4 : nullptr; };
        const auto centre = [&](int i) { return Vec{2 * (i + 0.5) / width - 1, y}; };
        // One pixel anywhere on the texture, its neighbours clamped to the edge.
        const auto edgePixel = [&](int i, std::int64_t px, std::int64_t py) {
            out[i - s.x] = sampleAt(picture, px, py, fadeWeight(opacity, maskAt(i)));
        };
        if (!quad.affine()) {
            clear(s.x, end);
            for (int i = first; i <= last; ++i) {
                double u, v;
                if (!quad.locate(centre(i), u, v)) continue;
                const auto position = [](double t, int size) { return std::llround((t * size - 0.5) * 65536); };
                edgePixel(i, position(u, picture.width()), position(v, picture.height()));
            }
            return;
        }
        // A parallelogram: the picture coordinates step evenly along the row, so the columns inside
        // form one run, walked in fixed point.
        double u0, v0;
        quad.locate(centre(first), u0, v0);
        const Vec step = quad.affineStep(2 / width);
        const auto inside = [&](int i) {
            const double u = u0 + step.x * (i - first), v = v0 + step.y * (i - first);
            return u >= 0 && u <= 1 && v >= 0 && v <= 1;
        };
        int from = first, to = last;
        while (from <= to && !inside(from)) ++from;
        while (to >= from && !inside(to)) --to;
        clear(s.x, from);
        clear(to + 1, end);
        if (from > to) return;
        const double tw = picture.width(), th = picture.height(), n = from - first;
        const std::int64_t x = std::llround(((u0 + step.x * n) * tw - 0.5) * 65536);
        const std::int64_t y16 = std::llround(((v0 + step.y * n) * th - 0.5) * 65536);
        const std::int64_t dx = std::llround(step.x * tw * 65536), dy = std::llround(step.y * th * 65536);
        // The middle of the run has all four neighbours inside the texture; its ends may not. Its
        // positions are walked in 32 bits, which hold them for textures under 8192 texels a side.
        int a = 0, z = to - from;
        if (picture.width() >= 8192 || picture.height() >= 8192) a = z + 1;
        keepWithin(x, dx, 0, std::int64_t(picture.width() - 1) << 16, a, z);
        keepWithin(y16, dy, 0, std::int64_t(picture.height() - 1) << 16, a, z);
        // No interior: every pixel of the run goes the edge way, and none is left for the interior.
        if (a > z) {
            a = to - from + 1;
            z = a - 1;
        }
        for (int k = 0; k < a; ++k) edgePixel(from + k, x + dx * k, y16 + dy * k);
        if (a <= z)
            draw({picture.data(), picture.bytesPerRow(), maskAt(from + a), static_cast<std::int32_t>(x + dx * a),
                  static_cast<std::int32_t>(y16 + dy * a), static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy),
                  z - a + 1, opacity},
                 out + (from + a - s.x));
        for (int k = std::max(z + 1, a); k <= to - from; ++k) edgePixel(from + k, x + dx * k, y16 + dy * k);
    }
};

// Texture 0 the picture, texture 1 the brush mask (blue channel), buffer 0 the colour (red, green,
// blue, alpha, 0 … 1): the picture moved towards the colour by the mask.
struct ColourBrush {
    static float4 colourOf(const FragmentBindings& b) {
        const auto raw = b.buffers[0].value<float4>();
        const float alpha = clamp01(std::isnan(raw.w) ? 0 : raw.w);
        const auto channel = [&](float v) { return clamp01(std::isnan(v) ? 0 : v) * alpha; };
        return {channel(raw.x), channel(raw.y), channel(raw.z), alpha};
    }
    static float4 shade(const FragmentContext& c) {
        const float2 at = c.uv();
        return mix(c.sample(0, at), colourOf(*c.bindings), c.sample(1, at).z);
    }
    static bool directServes(const FragmentBindings& b) { return b.textures[0] != nullptr; }
    static void direct(const DirectSpan& s) {
        if (!s.sources[1]) {
            std::memcpy(s.destination, s.sources[0], static_cast<std::size_t>(s.count) * 4);
            return;
        }
        constexpr int run = 64;
        std::uint8_t colour[run * 4];
        packBGRA(colourOf(*s.bindings), colour);
        for (int i = 1; i < run; ++i) std::memcpy(colour + i * 4, colour, 4);
        for (int start = 0; start < s.count; start += run) {
            const std::size_t offset = static_cast<std::size_t>(start) * 4;
            maskBlendRow(s.destination + offset, s.sources[0] + offset, colour, s.sources[1] + offset,
                         std::min(run, s.count - start));
        }
    }
};

}  // namespace

void registerAccessoryAndColorShaders(ShaderLibrary& library) {
    library.addFragment<Accessories>("accessories_fragment");
    library.addFragment<ColourBrush>("colorBlend_fragment");
}

}  // namespace pellix::shaders
