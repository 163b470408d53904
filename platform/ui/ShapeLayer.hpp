#pragma once
#include <optional>
#include <vector>

#include "platform/ui/Color.hpp"
#include "platform/ui/Layer.hpp"

namespace pellix::ui {

// An outline of closed parts: polygons (drawn as outlines only), circles and axis-aligned
// rectangles, in the coordinates of the layer that shows it.
class ShapePath {
public:
    void addPolygon(std::vector<core::Point2D> corners);
    void addCircle(core::Point2D centre, double radius);
    void addRect(const core::Rect2D& rect);

    bool isEmpty() const { return polygons_.empty() && circles_.empty() && rects_.empty(); }
    // The smallest rectangle holding every part (empty for an empty path).
    core::Rect2D bounds() const;

    const std::vector<std::vector<core::Point2D>>& polygons() const { return polygons_; }
    const std::vector<std::pair<core::Point2D, double>>& circles() const { return circles_; }
    const std::vector<core::Rect2D>& rects() const { return rects_; }

private:
    std::vector<std::vector<core::Point2D>> polygons_;
    std::vector<std::pair<core::Point2D, double>> circles_;
    std::vector<core::Rect2D> rects_;
};

// A layer that draws a path: its circles and rectangles filled, then every part stroked along its
// outline. The path is given in the superlayer's coordinates; the layer takes the path's bounds
// (widened by the line) as its frame, so only that area is drawn.
class ShapeLayer : public Layer {
public:
    const ShapePath& path() const { return path_; }
    void setPath(ShapePath path);
    std::optional<Color> fillColor;
    std::optional<Color> strokeColor;
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);

    bool drawsContent() const override { return !path_.isEmpty(); }
    void drawInContext(GraphicsContext& context, const LayerState& shown) const override;

private:
    void placeOverPath();

    ShapePath path_;
    double lineWidth_ = 1;
};

}  // namespace pellix::ui
