#pragma once
// Geometric checks of the 65-point constellation order, shared by the tests that look at faces.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Geometry.hpp"

namespace pellix::test {

using core::Point2D;

inline double cross(Point2D o, Point2D a, Point2D b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
inline double distance(Point2D a, Point2D b) { return std::hypot(a.x - b.x, a.y - b.y); }

// With y downwards, a point above the chord a→b (running image-left to image-right) turns it counter-clockwise.
inline bool aboveChord(Point2D p, Point2D a, Point2D b) { return cross(a, b, p) < 0; }

inline bool segmentsCross(Point2D a, Point2D b, Point2D c, Point2D d) {
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// No two edges that do not share a corner meet.
inline bool isSimplePolygon(const std::vector<Point2D>& poly) {
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (segmentsCross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) return false;
        }
    return true;
}

inline bool insidePolygon(const std::vector<Point2D>& poly, Point2D p) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    return inside;
}

template <class Points>
std::vector<Point2D> pick(const Points& points, std::initializer_list<int> indices) {
    std::vector<Point2D> out;
    for (int i : indices) out.push_back(points[i]);
    return out;
}

// The skin outline: brows 0…7, then the contour back from 50 to 40.
template <class Points>
std::vector<Point2D> skinOutline(const Points& p) {
    return pick(p, {0, 1, 2, 3, 4, 5, 6, 7, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40});
}

// What the tools rely on in the point order, for points in picture units with y downwards.
// Returns the first broken rule, or an empty text.
template <class Points>
std::string constellationOrderProblem(const Points& p) {
    if (!(p[8].x < p[10].x && p[10].x < p[12].x)) return "left eye corners and apex are not in order 8 < 10 < 12";
    if (!(p[16].x < p[18].x && p[18].x < p[20].x)) return "right eye corners and apex are not in order 16 < 18 < 20";
    if (!aboveChord(p[10], p[8], p[12])) return "10 is not above the chord 8-12";
    if (!aboveChord(p[18], p[16], p[20])) return "18 is not above the chord 16-20";
    if (!(p[55].y > p[60].y)) return "55 is not below 60";
    if (!insidePolygon(pick(p, {8, 9, 10, 11, 12, 13, 14, 15}), p[63])) return "pupil 63 is outside its eye";
    if (!insidePolygon(pick(p, {16, 17, 18, 19, 20, 21, 22, 23}), p[64])) return "pupil 64 is outside its eye";
    if (!isSimplePolygon(skinOutline(p))) return "the skin outline crosses itself";
    if (!insidePolygon(skinOutline(p), p[55]) || !insidePolygon(skinOutline(p), p[31]))
        return "the skin outline does not hold the nose and mouth";
    return {};
}

}  // namespace pellix::test
