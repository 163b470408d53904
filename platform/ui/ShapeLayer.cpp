/*
 * Gathers polygons, circles and rectangles into a path and draws it as a layer's content. A new
 * path or line width refits the layer around the shapes and requests a redraw, and drawing then
 * uses the path's coordinates unchanged. Circles and rectangles can be filled; polygons are only
 * outlined.
 */
#include "platform/ui/ShapeLayer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.hpp"

namespace pellix::ui {

void ShapePath::addPolygon(std::vector<core::Point2D> corners) {
    if (corners.size() >= 2) polygons_.push_back(std::move(corners));
}

void ShapePath::addCircle(core::Point2D centre, double radius) {
    // A NaN radius fails this test too, so it cannot spoil the bounds.
    if (radius > 0) circles_.emplace_back(centre, radius);
}

void ShapePath::addRect(const core::Rect2D& rect) { rects_.push_back(rect.standardized()); }

core::Rect2D ShapePath::bounds() const {
    std::optional<core::Rect2D> all;
    // Starts from the first shape, so the origin is not drawn into the union.
    const auto add = [&](const core::Rect2D& r) { all = all ? all->unionWith(r) : r; };
    for (const auto& polygon : polygons_)
        for (const auto& p : polygon) add({p, {0, 0}});
    for (const auto& [centre, radius] : circles_) add({{centre.x - radius, centre.y - radius}, {2 * radius, 2 * radius}});
    for (const auto& r : rects_) add(r);
    return all.value_or(core::Rect2D{});
}

void ShapeLayer::setPath(ShapePath path) {
    path_ = std::move(path);
    placeOverPath();
}

void ShapeLayer::setLineWidth(double width) {
    // NaN or infinity becomes 0, which keeps the layer's bounds finite and turns the outline off.
    lineWidth_ = std::isfinite(width) ? std::max(0.0, width) : 0;
    placeOverPath();
}

void ShapeLayer::placeOverPath() {
    // Bounds whose origin is the path's corner keep the path's coordinates as the layer's own.
    const double margin = lineWidth_ / 2 + 1;
    // Negative insets enlarge: at width 4 the margin is 3, so a 10 by 10 path gets a 16 by 16
    // area.
    const core::Rect2D area = path_.bounds().insetBy(-margin, -margin);
    setBounds(area);
    setPosition({area.midX(), area.midY()});
    setNeedsDisplay();
}

void ShapeLayer::drawInContext(GraphicsContext& context, const LayerState&) const {
    if (fillColor)
        for (const auto& [centre, radius] : path_.circles())
            context.fillEllipse({{centre.x - radius, centre.y - radius}, {2 * radius, 2 * radius}}, *fillColor);
    if (fillColor)
        for (const auto& r : path_.rects()) context.fillRect(r, *fillColor);
    if (!strokeColor || lineWidth_ <= 0) return;
    // The modulo closes the outline: three corners give edges 0-1, 1-2 and 2-0.
    for (const auto& polygon : path_.polygons())
        for (std::size_t i = 0; i < polygon.size(); ++i)
            context.strokeLine(polygon[i], polygon[(i + 1) % polygon.size()], lineWidth_, *strokeColor, LineCap::round);
    for (const auto& [centre, radius] : path_.circles())
        context.strokeEllipse({{centre.x - radius, centre.y - radius}, {2 * radius, 2 * radius}}, lineWidth_, *strokeColor);
    for (const auto& r : path_.rects()) context.strokeRoundedRect(r, 0, lineWidth_, *strokeColor);
}

}  // namespace pellix::ui
