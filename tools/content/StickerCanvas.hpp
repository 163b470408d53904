#pragma once
#include <functional>
#include <vector>

#include <opencv2/core.hpp>

#include "tools/content/Colour.hpp"

namespace pellix::tools {

using Polygon = std::vector<cv::Point2d>;
// The colour of a shape at a point of the picture (picture coordinates).
using Paint = std::function<Rgb(double x, double y)>;

Paint solid(Rgb colour);
Paint linearGradient(cv::Point2d from, Rgb fromColour, cv::Point2d to, Rgb toColour);
Paint radialGradient(cv::Point2d centre, double radius, Rgb inner, Rgb outer);

Polygon ellipse(cv::Point2d centre, double rx, double ry, double rotation = 0, int steps = 128);
Polygon star(cv::Point2d centre, double outer, double inner, int points, double rotation = 0);
Polygon heart(cv::Point2d centre, double size, int steps = 160);  // size ≈ its width
Polygon roundedRect(cv::Rect2d box, double radius);
Polygon bezier(cv::Point2d p0, cv::Point2d p1, cv::Point2d p2, cv::Point2d p3, int steps = 48);
Polygon mirroredX(const Polygon& shape, double axisX);

// Vector drawing with soft edges for stickers and cards: shapes are rasterised on a finer grid
// and the picture is averaged down at the end.
class StickerCanvas {
public:
    StickerCanvas(int width, int height, int supersample = 2);

    // The shapes together, holes where they overlap an odd number of times.
    void fill(const std::vector<Polygon>& shapes, const Paint& paint, double opacity = 1);
    void fill(const Polygon& shape, const Paint& paint, double opacity = 1) {
        fill(std::vector<Polygon>{shape}, paint, opacity);
    }
    void stroke(const Polygon& line, double width, const Paint& paint, bool closed = false, double opacity = 1);
    // Lays a straight-alpha BGRA picture over the canvas with its top-left corner at `origin`.
    void place(const cv::Mat& picture, cv::Point origin);

    int width() const { return width_; }
    int height() const { return height_; }
    cv::Mat picture() const;  // straight-alpha BGRA, 8 bits

private:
    // Draws contours (fine-grid subpixel units) with `draw` on a mask of their box, widened by
    // `margin` pixels, and blends the paint through it.
    template <class Draw>
    void rasterise(const std::vector<std::vector<cv::Point>>& contours, cv::Rect subpixelBox, int margin,
                   const Paint& paint, double opacity, const Draw& draw);

    int width_, height_, scale_;
    cv::Mat premultiplied_;  // CV_32FC4 on the fine grid: r, g, b, a
};

}  // namespace pellix::tools
