/*
 * Draws shapes, bitmaps, gradients, masks and whole surfaces into four-channel 8-bit premultiplied
 * pixels on the CPU. A Shape answers with a signed distance in its own coordinates; Coverage::make
 * adds the way back from device pixels and the pixel bounds; walk turns the two into coverage,
 * handing partly covered pixels to one callback and runs of full ones to another. The drawing
 * functions that take a shape differ mainly in these callbacks. The clip is cut to the target's
 * area before a pixel is addressed, and weighted blending rounds through div255.
 */
#include "platform/ui/Raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <emmintrin.h>
#include <utility>
#include <vector>

namespace pellix::ui::raster {
namespace {

// Divides by 255 with rounding and without a division, for x from 0 to 255 × 255: 128 × 255 =
// 32640 becomes 32768, and (32768 + 128) >> 8 gives 128.
inline int div255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline std::uint8_t sat(int v) { return static_cast<std::uint8_t>(v > 255 ? 255 : v); }

// Premultiplied source-over of one pixel.
inline void over(std::uint8_t* d, const std::uint8_t* s) {
    const int inv = 255 - s[3];
    if (inv == 0) {
        std::memcpy(d, s, 4);
        return;
    }
    // A pixel with alpha 0 but some colour is not skipped: inv is then 255 and its colour is added
    // to the destination.
    if ((s[0] | s[1] | s[2] | s[3]) == 0) return;
    // Half-covering white, 128 in each channel, over full white: 128 + div255(255 × 127) = 128 +
    // 127 = 255.
    d[0] = sat(s[0] + div255(d[0] * inv));
    d[1] = sat(s[1] + div255(d[1] * inv));
    d[2] = sat(s[2] + div255(d[2] * inv));
    d[3] = sat(s[3] + div255(d[3] * inv));
}

// Source-over of a pixel weighted by k (0…255).
inline void overWeighted(std::uint8_t* d, const std::uint8_t* s, int k) {
    if (k >= 255) return over(d, s);
    // Alpha is weighted along with the colours, which keeps the pixel premultiplied: (255, 0, 0,
    // 255) at 128 becomes (128, 0, 0, 128).
    const std::uint8_t t[4] = {static_cast<std::uint8_t>(div255(s[0] * k)), static_cast<std::uint8_t>(div255(s[1] * k)),
                               static_cast<std::uint8_t>(div255(s[2] * k)), static_cast<std::uint8_t>(div255(s[3] * k))};
    over(d, t);
}

// Source-over of n pixels in a row: runs of opaque ones are copied whole.
void overSpan(std::uint8_t* d, const std::uint8_t* s, int n) {
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && s[4 * j + 3] == 255) ++j;
        if (j > i) {
            std::memcpy(d + 4 * i, s + 4 * i, static_cast<std::size_t>(j - i) * 4);
            i = j;
            continue;
        }
        over(d + 4 * i, s + 4 * i);
        ++i;
    }
}

// Plus-lighter of n pixels: each channel of the source, weighted by k (0…255), added to the
// destination's and kept at most full; sixteen bytes at a time at full weight.
void addSpan(std::uint8_t* d, const std::uint8_t* s, int n, int k) {
    const int bytes = 4 * n;
    int i = 0;
    if (k >= 255) {
        // The saturating add matches sat() in the loop after it, which takes the last bytes and
        // single edge pixels; the unaligned loads let a span start at any pixel.
        for (; i + 16 <= bytes; i += 16) {
            const __m128i sum = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sum);
        }
        for (; i < bytes; ++i) d[i] = sat(d[i] + s[i]);
        return;
    }
    for (; i < bytes; ++i) d[i] = sat(d[i] + div255(s[i] * k));
}

// Source-over of one colour on n pixels, with the arithmetic of over() but the opaque and the
// empty case settled once for the span.
void solidSpan(std::uint8_t* d, int n, const Premul& c) {
    if (c[3] == 255) {
        std::uint32_t v;
        std::memcpy(&v, c.data(), 4);
        for (int i = 0; i < n; ++i) std::memcpy(d + 4 * i, &v, 4);
        return;
    }
    if ((c[0] | c[1] | c[2] | c[3]) == 0) return;
    const int inv = 255 - c[3];
    for (int i = 0; i < n; ++i, d += 4) {
        d[0] = sat(c[0] + div255(d[0] * inv));
        d[1] = sat(c[1] + div255(d[1] * inv));
        d[2] = sat(c[2] + div255(d[2] * inv));
        d[3] = sat(c[3] + div255(d[3] * inv));
    }
}

// The pixels [x0, x1) of the row through device y that an upright rectangular band leaves
// untouched: those whose centres lie deeper inside than the corners and a pixel past the band.
// None for other shapes and turned ones.
std::pair<int, int> strokeHole(const Coverage& cov, double py) {
    const Shape& shape = cov.shape;
    const core::Affine& m = cov.deviceToLocal;
    if ((shape.kind != Shape::Kind::rect && shape.kind != Shape::Kind::roundedRect) || m.b != 0 || m.c != 0 ||
        m.a == 0 || cov.pixelsPerUnit <= 0)
        return {0, 0};
    // The band reaches strokeHalfWidth inwards and two more device pixels make room for its soft
    // edge: no radius, a half width of 1 and 2 pixels per unit give an inset of 2.
    const double inset = std::max(shape.radius, shape.strokeHalfWidth + 2 / cov.pixelsPerUnit);
    const core::Rect2D hole = shape.rect.insetBy(inset, inset);
    // Without a turn the whole row has one local y, so a single test settles rows outside the
    // hole.
    const double localY = m.d * py + m.ty;
    if (hole.isEmpty() || localY <= hole.minY() || localY >= hole.maxY()) return {0, 0};
    // Pixel x has its centre at local x = a (x + 0.5) + tx.
    double from = (hole.minX() - m.tx) / m.a - 0.5, to = (hole.maxX() - m.tx) / m.a - 0.5;
    if (from > to) std::swap(from, to);
    // Both ends are strict: from 2 to 7 gives pixels 3 up to 6.
    const double x0 = std::floor(from) + 1, x1 = std::ceil(to);
    // The negated comparison also turns NaN away, and the limits keep the casts to int in range.
    if (!(x1 > x0) || x0 < -(1 << 28) || x1 > (1 << 28)) return {0, 0};
    return {static_cast<int>(x0), static_cast<int>(x1)};
}

// The pixels [x0, x1) of the row through device y that an upright rectangle (rounded or not)
// may cover at all: outside, their centres lie farther than a pixel from it. Every pixel for other
// shapes and turned ones.
std::pair<int, int> rowReach(const Coverage& cov, double py) {
    constexpr std::pair<int, int> everywhere{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const Shape& shape = cov.shape;
    const core::Affine& m = cov.deviceToLocal;
    if ((shape.kind != Shape::Kind::rect && shape.kind != Shape::Kind::roundedRect) || shape.strokeHalfWidth > 0 ||
        m.b != 0 || m.c != 0 || m.a == 0 || cov.pixelsPerUnit <= 0)
        return everywhere;
    const double margin = 1 / cov.pixelsPerUnit;
    const double hx = shape.rect.size.width / 2, hy = shape.rect.size.height / 2;
    if (shape.radius > std::min(hx, hy)) return everywhere;
    const double cx = shape.rect.origin.x + hx, cy = shape.rect.origin.y + hy;
    const double localY = m.d * py + m.ty;
    const bool top = localY < cy;
    // How far from the middle the shape grown by the margin reaches along the row, on one side.
    const auto reach = [&](unsigned corner) {
        const double radius = (shape.corners & corner) ? shape.radius : 0;
        // How far the row lies past the line where the corner starts to curve; zero or less means
        // the straight side. With radius 10, margin 1 and e = 6 the reach is hx − 10 + √(121 −
        // 36), about hx − 0.78.
        const double e = std::abs(localY - cy) - (hy - radius);
        if (e <= 0) return hx + margin;
        const double grown = radius + margin;
        // Past the grown shape both sides reach 0, which leaves at most the one pixel at the
        // middle.
        return e < grown ? hx - radius + std::sqrt(grown * grown - e * e) : 0.0;
    };
    const double from = cx - reach(top ? cornerMinXMinY : cornerMinXMaxY);
    const double to = cx + reach(top ? cornerMaxXMinY : cornerMaxXMaxY);
    // Pixel x has its centre at local x = a (x + 0.5) + tx.
    double x0 = (from - m.tx) / m.a - 0.5, x1 = (to - m.tx) / m.a - 0.5;
    if (x0 > x1) std::swap(x0, x1);
    if (!std::isfinite(x0) || !std::isfinite(x1) || x0 < -(1 << 28) || x1 > (1 << 28)) return everywhere;
    // Both ends still count as reached here, so the second value is one past the last pixel.
    return {static_cast<int>(std::ceil(x0)), static_cast<int>(std::floor(x1)) + 1};
}

// Walks the pixels a shape covers inside the clip: `edge(x, y, coverage)` for partly covered pixels
// and `inside(y, x0, x1)` for runs of fully covered ones. Convex shapes are scanned from both ends
// of each row until fully covered pixels are met, so their insides cost nothing per pixel.
template <class Edge, class Inside>
void walk(const Coverage& cov, const IRect& clip, Edge edge, Inside inside) {
    const IRect r = cov.bounds.intersect(clip);
    if (r.empty()) return;
    const core::Affine& m = cov.deviceToLocal;
    const double ppu = cov.pixelsPerUnit;
    const Shape& shape = cov.shape;
    for (int y = r.y0; y < r.y1; ++y) {
        const double py = y + 0.5;
        auto coverageAt = [&](int x) {
            const double px = x + 0.5;
            const double d = shape.distance(m.a * px + m.c * py + m.tx, m.b * px + m.d * py + m.ty) * ppu;
            // A centre on the outline counts as half covered, 128; half a pixel inside is full and
            // half a pixel outside is nothing. A centre 0.25 pixels outside gives 64.
            const double c = 0.5 - d;
            return c <= 0 ? 0 : c >= 1 ? 255 : static_cast<int>(c * 255 + 0.5);
        };
        // A row can cross the band twice, so the pixels outside the hole are tested one by one and
        // full ones are gathered into runs.
        if (shape.strokeHalfWidth > 0) {
            const auto [holeX0, holeX1] = strokeHole(cov, py);
            int runStart = -1;
            for (int x = r.x0; x < r.x1; ++x) {
                if (x >= holeX0 && x < holeX1) {
                    // Nothing of the band reaches these pixels: a run ends at the first of them.
                    if (runStart >= 0) inside(y, runStart, x), runStart = -1;
                    x = holeX1 - 1;
                    continue;
                }
                const int c = coverageAt(x);
                if (c >= 255) {
                    if (runStart < 0) runStart = x;
                    continue;
                }
                if (runStart >= 0) inside(y, runStart, x), runStart = -1;
                if (c > 0) edge(x, y, c);
            }
            if (runStart >= 0) inside(y, runStart, r.x1);
            continue;
        }
        // The pixels outside the reach are not covered: the scans for the edges start at it.
        const auto [reachX0, reachX1] = rowReach(cov, py);
        int left = -1;
        bool entered = false;
        for (int x = std::max(r.x0, reachX0); x < r.x1; ++x) {
            const int c = coverageAt(x);
            if (c >= 255) {
                left = x;
                break;
            }
            if (c > 0) {
                edge(x, y, c);
                entered = true;
            } else if (entered) {
                // A convex shape is not met again once left.
                break;
            }
        }
        // The scan from the left has then drawn each partly covered pixel of the row; one from the
        // right would blend them twice.
        if (left < 0) continue;
        int right = std::min(r.x1 - 1, reachX1 - 1);
        for (; right > left; --right) {
            const int c = coverageAt(right);
            if (c >= 255) break;
            if (c > 0) edge(right, y, c);
        }
        inside(y, left, right + 1);
    }
}

}  // namespace

IRect IRect::intersect(const IRect& o) const {
    IRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.empty()) return {};
    return r;
}

IRect IRect::unite(const IRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

// Takes all four corners, because under a turn any of them can be the outermost, and rounds
// outwards: 2.2 to 7.1 becomes 2 to 8. Non-finite corners give the default rectangle.
IRect deviceBounds(const core::Rect2D& rect, const core::Affine& m) {
    const core::Rect2D r = rect.standardized();
    const core::Point2D c[4] = {m.apply({r.minX(), r.minY()}), m.apply({r.maxX(), r.minY()}),
                                m.apply({r.minX(), r.maxY()}), m.apply({r.maxX(), r.maxY()})};
    double x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // Keeps the casts to int in range and leaves room to add to the edges or subtract them.
    constexpr double limit = 1 << 28;
    if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) return {};
    auto lo = [&](double v) { return static_cast<int>(std::floor(std::clamp(v, -limit, limit))); };
    auto hi = [&](double v) { return static_cast<int>(std::ceil(std::clamp(v, -limit, limit))); };
    return IRect{lo(x0), lo(y0), hi(x1), hi(y1)};
}

IRect roundedRect(const core::Rect2D& deviceRect) {
    const core::Rect2D r = deviceRect.standardized();
    return {static_cast<int>(std::lround(r.minX())), static_cast<int>(std::lround(r.minY())),
            static_cast<int>(std::lround(r.maxX())), static_cast<int>(std::lround(r.maxY()))};
}

// The surface points into the bitmap's own pixels, so the bitmap must outlive it; the origin
// places those pixels in device coordinates.
Surface Surface::of(img::Bitmap& bitmap, int originX, int originY) {
    return {bitmap.empty() ? nullptr : bitmap.row(0), bitmap.bytesPerRow(),
            {originX, originY, originX + bitmap.width(), originY + bitmap.height()}};
}

Shape Shape::rectangle(const core::Rect2D& r, double cornerRadius, unsigned corners) {
    Shape s;
    s.kind = cornerRadius > 0 ? Kind::roundedRect : Kind::rect;
    s.rect = r.standardized();
    // A radius of 15 on 40 by 20 is cut to 10, half the shorter side.
    s.radius = std::min({cornerRadius, s.rect.width() / 2, s.rect.height() / 2});
    s.corners = corners & allRectCorners;
    // A radius of 0 or no rounded corner is stored as a plain rectangle, so kind, radius and
    // corners agree.
    if (s.radius <= 0 || s.corners == 0) {
        s.kind = Kind::rect;
        s.radius = 0;
        s.corners = allRectCorners;
    }
    return s;
}

Shape Shape::oval(const core::Rect2D& r) {
    Shape s;
    s.kind = Kind::ellipse;
    s.rect = r.standardized();
    return s;
}

Shape Shape::capsule(core::Point2D from, core::Point2D to, double halfWidth) {
    Shape s;
    s.kind = Kind::capsule;
    s.a = from;
    s.b = to;
    s.radius = halfWidth;
    return s;
}

Shape Shape::stroked(double halfWidth) const {
    Shape s = *this;
    s.strokeHalfWidth = halfWidth;
    return s;
}

// Signed distance from the outline in local units, negative inside; walk scales it to pixels.
double Shape::distance(double x, double y) const {
    double d = 0;
    switch (kind) {
        case Kind::rect:
        case Kind::roundedRect: {
            const double hx = rect.size.width / 2, hy = rect.size.height / 2;
            const double px = x - (rect.origin.x + hx), py = y - (rect.origin.y + hy);
            // The quarter the point lies in takes the radius of its own corner.
            const unsigned corner = px < 0 ? (py < 0 ? cornerMinXMinY : cornerMinXMaxY)
                                           : (py < 0 ? cornerMaxXMinY : cornerMaxXMaxY);
            const double r = (corners & corner) ? radius : 0;
            const double qx = std::abs(px) - hx + r;
            const double qy = std::abs(py) - hy + r;
            const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
            // The root measures from the corner's centre outwards, the min term takes over deeper
            // inside. With hx = hy = 10 and r = 4, a point 9 by 9 from the middle has qx = qy = 3
            // and lies √18 − 4, about 0.24, outside.
            d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
            break;
        }
        case Kind::ellipse: {
            const double rx = rect.size.width / 2, ry = rect.size.height / 2;
            // Returned ahead of the stroke arithmetic, so a flat ellipse is far from every pixel,
            // stroked or not, and nothing is divided by zero.
            if (rx <= 0 || ry <= 0) return 1e9;
            const double px = x - (rect.origin.x + rx), py = y - (rect.origin.y + ry);
            const double k0 = std::hypot(px / rx, py / ry);
            const double k1 = std::hypot(px / (rx * rx), py / (ry * ry));
            // An estimate that is exact for circles: radius 10 and a point 12 from the centre give
            // k0 = 1.2, k1 = 0.12 and 1.2 × 0.2 / 0.12 = 2. At the centre itself k1 is 0.
            d = k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
            break;
        }
        case Kind::capsule: {
            const double bax = b.x - a.x, bay = b.y - a.y, pax = x - a.x, pay = y - a.y;
            const double len2 = bax * bax + bay * bay;
            // The nearest point of the segment as a fraction of its length, held to the ends; a
            // segment of no length acts as a circle.
            const double h = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.0, 1.0) : 0;
            d = std::hypot(pax - bax * h, pay - bay * h) - radius;
            break;
        }
    }
    // The band lies on both sides of the outline: 3 inside with a half width of 2 gives 1, outside
    // the band.
    return strokeHalfWidth > 0 ? std::abs(d) - strokeHalfWidth : d;
}

core::Rect2D Shape::extent() const {
    core::Rect2D r = rect;
    if (kind == Kind::capsule)
        r = core::Rect2D{{std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius},
                         {std::abs(a.x - b.x) + 2 * radius, std::abs(a.y - b.y) + 2 * radius}};
    return r.insetBy(-strokeHalfWidth, -strokeHalfWidth);
}

Coverage Coverage::make(const Shape& shape, const core::Affine& localToDevice) {
    Coverage c;
    c.shape = shape;
    const double det = localToDevice.a * localToDevice.d - localToDevice.b * localToDevice.c;
    // A transform that flattens the shape has no inverse; the coverage keeps its default bounds.
    if (det == 0 || !std::isfinite(det)) return c;
    c.deviceToLocal = localToDevice.inverted();
    // The square root of the area scale, one figure for both directions: 4 across and 1 down gives
    // 2.
    c.pixelsPerUnit = std::sqrt(std::abs(det));
    const IRect b = deviceBounds(shape.extent(), localToDevice);
    // One more pixel on each side holds the soft edge, which reaches past the outline.
    c.bounds = b.empty() ? b : IRect{b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1};
    return c;
}

// Must stay the same formula as coverageAt in walk, so a single query agrees with what is drawn.
int Coverage::at(int x, int y) const {
    const core::Point2D p = deviceToLocal.apply({x + 0.5, y + 0.5});
    const double c = 0.5 - shape.distance(p.x, p.y) * pixelsPerUnit;
    return c <= 0 ? 0 : c >= 1 ? 255 : static_cast<int>(c * 255 + 0.5);
}

void fillColor(const Surface& target, const IRect& clip, const Coverage& shape, Premul color) {
    if (color[3] == 0 && (color[0] | color[1] | color[2]) == 0) return;
    walk(
        shape, clip.intersect(target.area),
        [&](int x, int y, int c) { overWeighted(target.at(x, y), color.data(), c); },
        [&](int y, int x0, int x1) { solidSpan(target.at(x0, y), x1 - x0, color); });
}

void clearCoverage(const Surface& target, const IRect& clip, const Coverage& shape) {
    walk(
        shape, clip.intersect(target.area),
        [&](int x, int y, int c) {
            std::uint8_t* d = target.at(x, y);
            // The remaining share of each channel: 200 at coverage 64 becomes 200 × 191 / 255,
            // rounded to 150.
            for (int i = 0; i < 4; ++i) d[i] = static_cast<std::uint8_t>(div255(d[i] * (255 - c)));
        },
        [&](int y, int x0, int x1) { std::memset(target.at(x0, y), 0, static_cast<std::size_t>(x1 - x0) * 4); });
}

void blit(const Surface& target, const IRect& clip, const img::Bitmap& source, int dx, int dy, int opacity,
          bool sourceOpaque) {
    const IRect r = IRect{dx, dy, dx + source.width(), dy + source.height()}.intersect(clip).intersect(target.area);
    if (r.empty() || opacity <= 0) return;
    const int n = r.width();
    for (int y = r.y0; y < r.y1; ++y) {
        const std::uint8_t* s = source.row(y - dy) + (r.x0 - dx) * 4;
        std::uint8_t* d = target.at(r.x0, y);
        if (opacity >= 255) {
            // sourceOpaque is the caller's word; the alpha bytes are not looked at.
            if (sourceOpaque) {
                std::memcpy(d, s, static_cast<std::size_t>(n) * 4);
                continue;
            }
            overSpan(d, s, n);
        } else {
            for (int i = 0; i < n; ++i, s += 4, d += 4) overWeighted(d, s, opacity);
        }
    }
}

void drawTransformed(const Surface& target, const IRect& clip, const img::Bitmap& source,
                     const core::Affine& sourceToDevice, int opacity) {
    if (source.empty() || opacity <= 0) return;
    const Coverage cover =
        Coverage::make(Shape::rectangle({{0, 0}, {double(source.width()), double(source.height())}}), sourceToDevice);
    const core::Affine& m = cover.deviceToLocal;
    const int w = source.width(), h = source.height();
    const float maxX = float(w - 1), maxY = float(h - 1);
    auto sample = [&](int x, int y, std::uint8_t* out) {
        const double px = x + 0.5, py = y + 0.5;
        // Source pixel i has its centre at i + 0.5; taking off 0.5 makes whole numbers mean pixel
        // centres, so an unscaled picture at a whole offset is sampled exactly. The clamp repeats
        // the border pixels.
        const float sx = std::clamp(float(m.a * px + m.c * py + m.tx - 0.5), 0.0f, maxX);
        const float sy = std::clamp(float(m.b * px + m.d * py + m.ty - 0.5), 0.0f, maxY);
        const int x0 = int(sx), y0 = int(sy);
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
        const int fx = int((sx - x0) * 256), fy = int((sy - y0) * 256);
        const std::uint8_t* r0 = source.row(y0);
        const std::uint8_t* r1 = source.row(y1);
        for (int k = 0; k < 4; ++k) {
            const int top = r0[x0 * 4 + k] * (256 - fx) + r0[x1 * 4 + k] * fx;
            const int bottom = r1[x0 * 4 + k] * (256 - fx) + r1[x1 * 4 + k] * fx;
            // The four weights add up to 65536, so 16 bits are shifted out after adding half for
            // rounding.
            out[k] = static_cast<std::uint8_t>((top * (256 - fy) + bottom * fy + (1 << 15)) >> 16);
        }
    };
    const auto edge = [&](int x, int y, int c) {
        std::uint8_t px[4];
        sample(x, y, px);
        overWeighted(target.at(x, y), px, div255(c * opacity));
    };
    const IRect area = clip.intersect(target.area);
    if (m.b != 0 || m.c != 0 || area.empty()) {
        walk(cover, area, edge, [&](int y, int x0, int x1) {
            std::uint8_t* d = target.at(x0, y);
            for (int x = x0; x < x1; ++x, d += 4) {
                std::uint8_t px[4];
                sample(x, y, px);
                overWeighted(d, px, opacity);
            }
        });
        return;
    }
    // A scale without a turn (a zoom): where each column samples is worked out once, each row's
    // once per row, and a pixel's two source pairs are blended side by side, with the arithmetic of
    // a single sample. A column clamped to the last source pixel samples it as the right one of the
    // pair before it, at full weight.
    if (w < 2) {
        // With a single column there is no pair of pixels to load, so each pixel takes the plain
        // sample.
        walk(cover, area, edge, [&](int y, int x0, int x1) {
            for (int x = x0; x < x1; ++x) edge(x, y, 255);
        });
        return;
    }
    struct Column {
        __m128i weights;  // 256 − fx for the left pixel's four channels, fx for the right one's
        int offset;       // the left pixel's byte offset in a row
    };
    // Kept per thread so its memory is reused between calls; the loop below fills each entry for
    // this area.
    thread_local std::vector<Column> columns;
    columns.resize(static_cast<std::size_t>(area.width()));
    for (int x = area.x0; x < area.x1; ++x) {
        const float sx = std::clamp(float(m.a * (x + 0.5) + m.tx - 0.5), 0.0f, maxX);
        int left = int(sx), fx = int((sx - left) * 256);
        // With w = 4, sx = 3 becomes left = 2 and fx = 256: pixel 3 alone counts, and the
        // eight-byte load stays within the row.
        if (left == w - 1) left = w - 2, fx = 256;
        const auto l = static_cast<short>(256 - fx), r = static_cast<short>(fx);
        columns[static_cast<std::size_t>(x - area.x0)] = {_mm_setr_epi16(l, l, l, l, r, r, r, r), left * 4};
    }
    walk(cover, area, edge, [&](int y, int x0, int x1) {
        const float sy = std::clamp(float(m.d * (y + 0.5) + m.ty - 0.5), 0.0f, maxY);
        const int y0 = int(sy), fy = int((sy - y0) * 256);
        const std::uint8_t* r0 = source.row(y0);
        const std::uint8_t* r1 = source.row(std::min(y0 + 1, h - 1));
        const __m128i up = _mm_set1_epi16(static_cast<short>(256 - fy)), down = _mm_set1_epi16(static_cast<short>(fy));
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(1 << 15);
        const Column* column = columns.data() + (x0 - area.x0);
        std::uint8_t* d = target.at(x0, y);
        for (int x = x0; x < x1; ++x, d += 4, ++column) {
            // Each row's pair weighted by the column (at most 255 × 256 a channel: 16 bits suffice).
            const __m128i a = _mm_mullo_epi16(
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + column->offset)), zero),
                column->weights);
            const __m128i b = _mm_mullo_epi16(
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + column->offset)), zero),
                column->weights);
            // Folds the right pixel's products onto the left one's; the weights add to 256, so the
            // sum is at most 65280, which needs the unsigned high multiply below.
            const __m128i top = _mm_add_epi16(a, _mm_srli_si128(a, 8));
            const __m128i bottom = _mm_add_epi16(b, _mm_srli_si128(b, 8));
            // Then the two rows weighted by the row, in 32 bits.
            const __m128i upper = _mm_unpacklo_epi16(_mm_mullo_epi16(top, up), _mm_mulhi_epu16(top, up));
            const __m128i lower = _mm_unpacklo_epi16(_mm_mullo_epi16(bottom, down), _mm_mulhi_epu16(bottom, down));
            // Same rounding as in sample, so the edge pixels match the inside.
            const __m128i sum = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(upper, lower), half), 16);
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, sum), zero);
            const auto pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
            if (opacity >= 255 && (pixel >> 24) == 255) {
                std::memcpy(d, &pixel, 4);
                continue;
            }
            std::uint8_t px[4];
            std::memcpy(px, &pixel, 4);
            overWeighted(d, px, opacity);
        }
    });
}

void fillGradient(const Surface& target, const IRect& clip, const Coverage& shape, const GradientRamp& ramp) {
    const double ex = ramp.end.x - ramp.start.x, ey = ramp.end.y - ramp.start.y;
    const double len2 = ex * ex + ey * ey;
    // Dividing the axis by its squared length makes the parameter 0 at the start and 1 at the end:
    // from x = 0 to 200, x = 50 gives 0.25 and step 64. An axis of no length gives 0 throughout.
    const double gx = len2 > 0 ? ex / len2 : 0, gy = len2 > 0 ? ey / len2 : 0;
    const core::Affine& m = shape.deviceToLocal;
    auto parameter = [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        return (m.a * px + m.c * py + m.tx - ramp.start.x) * gx + (m.b * px + m.d * py + m.ty - ramp.start.y) * gy;
    };
    // Points before the start or past the end take the outermost steps; the index runs from 0 to
    // 255.
    auto step = [&](double t) { return &ramp.steps[static_cast<std::size_t>(std::clamp(t, 0.0, 1.0) * 255 + 0.5)]; };
    const double dt = m.a * gx + m.b * gy;  // change of the parameter per pixel along a row
    walk(
        shape, clip.intersect(target.area),
        [&](int x, int y, int c) { overWeighted(target.at(x, y), step(parameter(x, y))->data(), c); },
        [&](int y, int x0, int x1) {
            double t = parameter(x0, y);
            // When the run changes by less than half a step, one colour fills it, as in a row of a
            // vertical gradient, where dt is 0.
            if (std::abs(dt) * (x1 - x0) * 255 < 0.5) {
                solidSpan(target.at(x0, y), x1 - x0, *step(t));
                return;
            }
            std::uint8_t* d = target.at(x0, y);
            for (int x = x0; x < x1; ++x, d += 4, t += dt) over(d, step(t)->data());
        });
}

void fillMask(const Surface& target, const IRect& clip, const cv::Mat& mask, int dx, int dy, Premul color) {
    const IRect r = IRect{dx, dy, dx + mask.cols, dy + mask.rows}.intersect(clip).intersect(target.area);
    if (r.empty()) return;
    for (int y = r.y0; y < r.y1; ++y) {
        const std::uint8_t* m = mask.ptr<std::uint8_t>(y - dy) + (r.x0 - dx);
        std::uint8_t* d = target.at(r.x0, y);
        for (int x = r.x0; x < r.x1; ++x, ++m, d += 4)
            if (*m) overWeighted(d, color.data(), *m);
    }
}

// Both surfaces are addressed with the same device coordinates, so the source needs no offset; a
// mask weights its edge pixels and leaves out what lies beyond it.
void composite(const Surface& target, const IRect& clip, const Surface& source, int opacity, const Coverage* mask) {
    const IRect r = source.area.intersect(clip).intersect(target.area);
    if (r.empty() || opacity <= 0) return;
    auto span = [&](int y, int x0, int x1) {
        const std::uint8_t* s = source.at(x0, y);
        std::uint8_t* d = target.at(x0, y);
        if (opacity >= 255) return overSpan(d, s, x1 - x0);
        for (int x = x0; x < x1; ++x, s += 4, d += 4) overWeighted(d, s, opacity);
    };
    if (!mask) {
        for (int y = r.y0; y < r.y1; ++y) span(y, r.x0, r.x1);
        return;
    }
    walk(
        *mask, r, [&](int x, int y, int c) { overWeighted(target.at(x, y), source.at(x, y), div255(c * opacity)); },
        span);
}

void compositeAdding(const Surface& target, const IRect& clip, const Surface& source, int opacity, const Coverage* mask) {
    const IRect r = source.area.intersect(clip).intersect(target.area);
    if (r.empty() || opacity <= 0) return;
    // Full runs and rows without a mask go to addSpan whole, alpha being added like the colours.
    auto span = [&](int y, int x0, int x1) { addSpan(target.at(x0, y), source.at(x0, y), x1 - x0, opacity); };
    if (!mask) {
        for (int y = r.y0; y < r.y1; ++y) span(y, r.x0, r.x1);
        return;
    }
    walk(
        *mask, r, [&](int x, int y, int c) { addSpan(target.at(x, y), source.at(x, y), 1, div255(c * opacity)); }, span);
}

}  // namespace pellix::ui::raster
