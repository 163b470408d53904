/*
 * Gives points, sizes, rectangles and affine transforms as plain values: operations return new
 * values and leave their operands as they were. A rectangle may be stored with a negative width or
 * height, so its methods work from the ordered edges of minX() to maxY() and not from origin and
 * size. Transforms are chained with concat() and used on points with apply().
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace pellix::core {

// Double-precision plane geometry for views, pictures and touches.
struct Point2D {
    double x = 0, y = 0;
    bool operator==(const Point2D&) const = default;
};

struct Size2D {
    double width = 0, height = 0;
    bool operator==(const Size2D&) const = default;
    // Written as a negation so that a NaN width or height counts as empty too.
    bool isEmpty() const { return !(width > 0 && height > 0); }
};

struct Rect2D {
    Point2D origin;
    Size2D size;
    bool operator==(const Rect2D&) const = default;

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    bool isEmpty() const { return !(width() > 0 && height() > 0); }
    // The low edges belong to the rectangle and the high ones do not, so a point on the border of
    // two adjoining rectangles lies in one of them.
    bool contains(Point2D p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    Rect2D standardized() const { return {{minX(), minY()}, {width(), height()}}; }
    Rect2D intersection(const Rect2D& o) const {
        const double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        const double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        // Rectangles that only touch have no common area; the result is then the zero rectangle at
        // the origin.
        if (x1 <= x0 || y1 <= y0) return {};
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }
    Rect2D unionWith(const Rect2D& o) const {
        const double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        const double x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }
    Rect2D insetBy(double dx, double dy) const {
        return {{minX() + dx, minY() + dy}, {width() - 2 * dx, height() - 2 * dy}};
    }
};

// 2D affine transform [a b 0; c d 0; tx ty 1] applied to row vectors, as drawing systems use.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Affine&) const = default;

    static Affine identity() { return {}; }
    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotation(double radians) {
        const double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // this first, then o.
    Affine concat(const Affine& o) const {
        // Order matters: scale(2, 2).concat(translation(10, 0)) takes x = 3 to 16, the other way
        // round to 26.
        return {a * o.a + b * o.c,       a * o.b + b * o.d,       c * o.a + d * o.c,
                c * o.b + d * o.d,       tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    Affine inverted() const {
        const double det = a * d - b * c;
        // A transform that flattens the plane has no inverse and comes back unchanged.
        if (det == 0) return *this;
        // For a scale of 2 with tx = 10, det is 4, a becomes 0.5 and tx -5, which takes 16 back to
        // 3.
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point2D apply(Point2D p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    double angle() const { return std::atan2(b, a); }
    bool isIdentity() const { return *this == Affine{}; }
};

}  // namespace pellix::core
