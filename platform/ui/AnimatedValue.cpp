/*
 * Does the arithmetic behind animations: blending two values of the same kind and adding a change
 * to a start value. Both entry points compare the variant indexes first, which is what makes the
 * std::get inside each visit valid. Most kinds are handled component by component, while colours
 * and transforms take a detour through premultiplied channels and AffineParts.
 */
#include "platform/ui/AnimatedValue.hpp"

#include <cmath>
#include <numbers>

namespace pellix::ui {
namespace {

// No clamping: a t of 1.2 from 0 to 10 gives 12, which lets springs overshoot.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Blends channels weighted by alpha, then divides the weight out. Halfway from clear black to
// opaque red, alpha is 0.5 and red is 0.5 / 0.5 = 1, so the colour is pure red at half strength
// and not a dark red.
Color lerpColor(const Color& a, const Color& b, double t) {
    const double alpha = lerp(a.alpha, b.alpha, t);
    // Avoids dividing by zero, and holds alpha at 0 when an overshoot would take it below.
    if (alpha <= 0) return {lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t), 0};
    auto channel = [&](double ca, double cb) { return lerp(ca * a.alpha, cb * b.alpha, t) / alpha; };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue), alpha};
}

}  // namespace

// scaleX is a length and so never negative; a mirroring shows up as a negative scaleY. A
// horizontal flip (a = -1, d = 1) comes out as scaleX 1, a half turn and scaleY -1.
AffineParts AffineParts::decompose(const core::Affine& m) {
    // Row vectors: [a b] = sx·(cos r, sin r); [c d] = sy·(−sin r, cos r) + k·(cos r, sin r).
    AffineParts p;
    p.scaleX = std::hypot(m.a, m.b);
    p.rotation = p.scaleX > 0 ? std::atan2(m.b, m.a) : 0;
    const double cs = std::cos(p.rotation), sn = std::sin(p.rotation);
    p.shear = m.c * cs + m.d * sn;
    p.scaleY = -m.c * sn + m.d * cs;
    p.tx = m.tx;
    p.ty = m.ty;
    return p;
}

// Must stay the exact inverse of decompose: both use the same row layout, with shear as an
// unscaled length along the first row's direction.
core::Affine AffineParts::compose() const {
    const double cs = std::cos(rotation), sn = std::sin(rotation);
    return {scaleX * cs, scaleX * sn, -scaleY * sn + shear * cs, scaleY * cs + shear * sn, tx, ty};
}

AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double t) {
    if (from.index() != to.index()) return to;
    return std::visit(
        [&](const auto& a) -> AnimatedValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, double>) {
                return lerp(a, b, t);
            } else if constexpr (std::is_same_v<T, core::Point2D>) {
                return core::Point2D{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
            } else if constexpr (std::is_same_v<T, core::Size2D>) {
                return core::Size2D{lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
            } else if constexpr (std::is_same_v<T, core::Rect2D>) {
                return core::Rect2D{{lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t)},
                                    {lerp(a.size.width, b.size.width, t), lerp(a.size.height, b.size.height, t)}};
            } else if constexpr (std::is_same_v<T, core::Affine>) {
                const AffineParts pa = AffineParts::decompose(a), pb = AffineParts::decompose(b);
                // Angles come from atan2, so two close directions can be almost a full turn apart
                // in number. From 170° to -170° the difference is -340°, so the target becomes
                // 190° and the halfway point 180°. Whole turns are not in the matrix, so a 360°
                // turn between two transforms shows no motion.
                double rb = pb.rotation;
                // Turn the short way round.
                while (rb - pa.rotation > std::numbers::pi) rb -= 2 * std::numbers::pi;
                while (rb - pa.rotation < -std::numbers::pi) rb += 2 * std::numbers::pi;
                return AffineParts{lerp(pa.scaleX, pb.scaleX, t), lerp(pa.scaleY, pb.scaleY, t),
                                   lerp(pa.shear, pb.shear, t),   lerp(pa.rotation, rb, t),
                                   lerp(pa.tx, pb.tx, t),         lerp(pa.ty, pb.ty, t)}
                    .compose();
            } else {
                // Color is the one kind left for this branch; a new kind in the variant needs a
                // branch of its own above.
                return lerpColor(a, b, t);
            }
        },
        from);
}

AnimatedValue addValues(const AnimatedValue& from, const AnimatedValue& by) {
    if (from.index() != by.index()) return from;
    return std::visit(
        [&](const auto& a) -> AnimatedValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(by);
            if constexpr (std::is_same_v<T, double>) {
                return a + b;
            } else if constexpr (std::is_same_v<T, core::Point2D>) {
                return core::Point2D{a.x + b.x, a.y + b.y};
            } else if constexpr (std::is_same_v<T, core::Size2D>) {
                return core::Size2D{a.width + b.width, a.height + b.height};
            } else if constexpr (std::is_same_v<T, core::Rect2D>) {
                return core::Rect2D{{a.origin.x + b.origin.x, a.origin.y + b.origin.y},
                                    {a.size.width + b.size.width, a.size.height + b.size.height}};
            } else if constexpr (std::is_same_v<T, core::Affine>) {
                // Transforms are combined, not summed: adding two identity matrices would double
                // the scale.
                return a.concat(b);
            } else {
                return Color{a.red + b.red, a.green + b.green, a.blue + b.blue, a.alpha + b.alpha};
            }
        },
        from);
}

}  // namespace pellix::ui
