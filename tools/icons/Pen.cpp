/*
 * Turns icon shapes given in grid units into strokes and fills on the graphics context, all in the
 * pen's one colour. Curves and arcs are sampled into points and go through polyline, which hands
 * each segment to line, so they share its width and round caps. Those caps also cover the joints
 * between segments. Circles, ellipses, rounded rectangles and dots go straight to the context
 * instead.
 */
#include "tools/icons/Pen.hpp"

#include <cmath>
#include <numbers>

namespace pellix::icons {

void Pen::line(Point2D from, Point2D to) { context_.strokeLine(from, to, strokeWidth, color_, ui::LineCap::round); }

void Pen::polyline(const std::vector<Point2D>& points, bool closed) {
    // Starting at 1 means an empty list or a single point draws nothing. Closing needs three
    // points, since with two it would only repeat the same segment.
    for (std::size_t i = 1; i < points.size(); ++i) line(points[i - 1], points[i]);
    if (closed && points.size() > 2) line(points.back(), points.front());
}

void Pen::curve(Point2D from, Point2D control, Point2D to) {
    constexpr int steps = 16;
    std::vector<Point2D> points;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        // Weights for start, control and end add up to 1; halfway they are 1/4, 1/2 and 1/4. From
        // (19, 12) by (18, 18) to (12, 21) the middle point is (16.75, 17.25).
        points.push_back({u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                          u * u * from.y + 2 * u * t * control.y + t * t * to.y});
    }
    polyline(points);
}

void Pen::arc(Point2D centre, double radius, double from, double to) {
    // One segment for each started 11.25 degrees, but at least four: a sweep of 1.4 pi gives 22.4,
    // so 23 segments. The absolute value lets an arc run backwards too.
    const int steps = std::max(4, static_cast<int>(std::ceil(std::abs(to - from) / (std::numbers::pi / 16))));
    std::vector<Point2D> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = from + (to - from) * i / steps;
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    polyline(points);
}

void Pen::circle(Point2D c, double r) { ellipse(c, r, r); }

void Pen::ellipse(Point2D c, double rx, double ry) {
    context_.strokeEllipse({{c.x - rx, c.y - ry}, {2 * rx, 2 * ry}}, strokeWidth, color_);
}

void Pen::roundedRect(const core::Rect2D& rect, double radius) { context_.strokeRoundedRect(rect, radius, strokeWidth, color_); }

void Pen::dot(Point2D c, double r) { context_.fillEllipse({{c.x - r, c.y - r}, {2 * r, 2 * r}}, color_); }

void Pen::halfDisc(Point2D c, double r) {
    // The clip must be undone before returning, or later shapes would be cut to this box as well.
    context_.saveGState();
    context_.clipToRect({{c.x - r, c.y - r}, {r, 2 * r}});
    dot(c, r);
    context_.restoreGState();
}

void Pen::head(Point2D from, Point2D to) {
    const double angle = std::atan2(to.y - from.y, to.x - from.x);
    // Each barb runs back from the tip, 40 degrees to either side of the shaft.
    constexpr double length = 3.2, spread = std::numbers::pi / 4.5;
    for (double side : {-1.0, 1.0})
        line(to, {to.x - length * std::cos(angle + side * spread), to.y - length * std::sin(angle + side * spread)});
}

void Pen::arrow(Point2D from, Point2D to, bool both) {
    line(from, to);
    head(from, to);
    if (both) head(to, from);
}

void Pen::corners(double inset, double length) {
    const double lo = inset, hi = grid - inset;
    polyline({{lo, lo + length}, {lo, lo}, {lo + length, lo}});
    polyline({{hi - length, lo}, {hi, lo}, {hi, lo + length}});
    polyline({{hi, hi - length}, {hi, hi}, {hi - length, hi}});
    polyline({{lo + length, hi}, {lo, hi}, {lo, hi - length}});
}

}  // namespace pellix::icons
