// The accessory drawn into a free four-cornered shape, and the colour brush.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "resources/shaders/MaskBlend.hpp"
#include "resources/shaders/Registration.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

template <class T>
T boundValue(const BoundBytes& bytes, T fallback = {}) {
    T value = fallback;
    if (bytes.data && bytes.length >= sizeof(T)) std::memcpy(&value, bytes.data, sizeof(T));
    return value;
}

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
    const float opacity = boundValue<float>(b.buffers[1]);
    if (!(opacity > 0)) return 0;
    return opacity >= 1 ? 256 : static_cast<int>(std::lround(opacity * 256));
}

// The four byte channels of a pixel as two pairs 16 bits apart, so that one multiplication
// serves two channels.
constexpr std::uint32_t kPairs = 0x00ff00ffu, kHalf = 0x00800080u;

// Each channel times a weight of 0 … 256, rounded.
inline std::uint32_t scaled(std::uint32_t p, std::uint32_t w) {
    const std::uint32_t rb = (((p & kPairs) * w + kHalf) >> 8) & kPairs;
    const std::uint32_t ag = (((p >> 8) & kPairs) * w + kHalf) & ~kPairs;
    return rb | ag;
}

// a + (b − a) × w / 256 for each channel, rounded once (so that a + (a − a) × w is a).
inline std::uint32_t lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t rb = (((a & kPairs) * (256 - w) + (b & kPairs) * w + kHalf) >> 8) & kPairs;
    const std::uint32_t ag = (((a >> 8) & kPairs) * (256 - w) + ((b >> 8) & kPairs) * w + kHalf) & ~kPairs;
    return rb | ag;
}

// The texture at texel position (x, y) in 1/256 texel units (so texel i's centre is at 256 i),
// linearly filtered with 8-bit weights, clamped to the edge.
inline std::uint32_t sampleAt(const Texture& t, int x, int y) {
    const int w = t.width(), h = t.height();
    const int x0 = x >> 8, y0 = y >> 8;
    const auto wx = static_cast<std::uint32_t>(x & 255), wy = static_cast<std::uint32_t>(y & 255);
    const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    const auto* top = reinterpret_cast<const std::uint32_t*>(t.row(std::clamp(y0, 0, h - 1)));
    const auto* bottom = reinterpret_cast<const std::uint32_t*>(t.row(std::clamp(y0 + 1, 0, h - 1)));
    return lerp(lerp(top[xa], top[xb], wx), lerp(bottom[xa], bottom[xb], wx), wy);
}

// The texel position in 1/256 units of picture coordinate t (0 … 1) along `size` texels.
inline int texelPosition(double t, int size) { return static_cast<int>((t * size - 0.5) * 256 + 512) - 512; }

// The accessory pixel with the opacity and the erase mask's blue applied.
inline std::uint32_t faded(std::uint32_t colour, int opacity, const std::uint8_t* maskPixel) {
    const int weight = maskPixel && maskPixel[0] ? opacity * (255 - maskPixel[0]) / 255 : opacity;
    return weight == 256 ? colour : scaled(colour, static_cast<std::uint32_t>(weight));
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
            if (to > from) std::memset(out + (from - s.x), 0, static_cast<std::size_t>(to - from) * 4);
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
        if (!quad.affine()) {
            clear(s.x, end);
            for (int i = first; i <= last; ++i) {
                double u, v;
                if (!quad.locate(centre(i), u, v)) continue;
                out[i - s.x] = faded(sampleAt(picture, texelPosition(u, picture.width()), texelPosition(v, picture.height())),
                                     opacity, maskAt(i));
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
        const double tw = picture.width(), th = picture.height();
        const double n = from - first;
        std::int64_t x = std::llround(((u0 + step.x * n) * tw - 0.5) * 65536), y16 = std::llround(((v0 + step.y * n) * th - 0.5) * 65536);
        const std::int64_t dx = std::llround(step.x * tw * 65536), dy = std::llround(step.y * th * 65536);
        for (int i = from; i <= to; ++i, x += dx, y16 += dy)
            out[i - s.x] = faded(sampleAt(picture, static_cast<int>(x >> 8), static_cast<int>(y16 >> 8)), opacity, maskAt(i));
    }
};

// Texture 0 the picture, texture 1 the brush mask (blue channel), buffer 0 the colour (red, green,
// blue, alpha, 0 … 1): the picture moved towards the colour by the mask.
struct ColourBrush {
    static float4 colourOf(const FragmentBindings& b) {
        const auto raw = boundValue<float4>(b.buffers[0]);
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
