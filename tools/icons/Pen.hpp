#pragma once
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace pellix::icons {

using core::Point2D;

// Line drawing on a 24-unit grid (origin top left, y down) with one stroke width and colour, so
// every icon has the same weight. Curves are drawn as short round-capped segments.
class Pen {
public:
    static constexpr double grid = 24;
    static constexpr double strokeWidth = 1.6;

    Pen(ui::GraphicsContext& context, ui::Color color) : context_(context), color_(color) {}

    void line(Point2D from, Point2D to);
    // Through the points in order; closed joins the last to the first.
    void polyline(const std::vector<Point2D>& points, bool closed = false);
    // A quadratic curve from `from` to `to` pulled towards `control`.
    void curve(Point2D from, Point2D control, Point2D to);
    // From angle `from` to `to` in radians (0 along +x, growing towards +y, so clockwise on screen).
    void arc(Point2D centre, double radius, double from, double to);
    void circle(Point2D centre, double radius);
    void ellipse(Point2D centre, double rx, double ry);
    void roundedRect(const core::Rect2D& rect, double radius);
    void dot(Point2D centre, double radius);
    // A filled disc clipped to the left half of its box.
    void halfDisc(Point2D centre, double radius);
    // A line with an open head at `to` (and at `from` when both).
    void arrow(Point2D from, Point2D to, bool both = false);
    // Four corner brackets of a square, marking a change of size.
    void corners(double inset, double length);
    // Draws what `draw` draws turned by `radians` about the grid's centre.
    template <class Draw>
    void turned(double radians, Draw&& draw) {
        context_.saveGState();
        context_.translateBy(grid / 2, grid / 2);
        context_.rotateBy(radians);
        context_.translateBy(-grid / 2, -grid / 2);
        draw();
        context_.restoreGState();
    }

private:
    void head(Point2D from, Point2D to);

    ui::GraphicsContext& context_;
    ui::Color color_;
};

}  // namespace pellix::icons
