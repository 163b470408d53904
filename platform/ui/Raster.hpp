#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

#include "platform/core/Geometry.hpp"
#include "platform/image/Bitmap.hpp"

// The pixel kernels of the compositor and of views' own drawing. Every kernel draws premultiplied
// BGRA source-over into a surface, limited to a clip rectangle in device pixels, row by row.
namespace pellix::ui::raster {

// A rectangle of whole device pixels, [x0, x1) × [y0, y1).
struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const IRect&) const = default;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    IRect intersect(const IRect& o) const;
    IRect unite(const IRect& o) const;
};

// The pixels covered by a rectangle under a transform, rounded outwards.
IRect deviceBounds(const core::Rect2D& rect, const core::Affine& toDevice);
// The nearest whole-pixel rectangle to an axis-aligned device rectangle.
IRect roundedRect(const core::Rect2D& deviceRect);

// A window onto premultiplied BGRA pixels that cover the device rectangle `area`.
struct Surface {
    std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    IRect area;

    static Surface of(img::Bitmap& bitmap, int originX = 0, int originY = 0);
    std::uint8_t* at(int x, int y) const { return data + (y - area.y0) * stride + (x - area.x0) * 4; }
};

using Premul = std::array<std::uint8_t, 4>;

// Corners of a rectangle, combined with |; y grows downwards, so "min Y" is the top.
enum RectCorner : unsigned {
    cornerMinXMinY = 1u << 0,  // top left
    cornerMaxXMinY = 1u << 1,  // top right
    cornerMinXMaxY = 1u << 2,  // bottom left
    cornerMaxXMaxY = 1u << 3,  // bottom right
    allRectCorners = 15u,
};

// A convex outline in local coordinates (or, with a stroke width, the band along it).
struct Shape {
    enum class Kind { rect, roundedRect, ellipse, capsule };
    Kind kind = Kind::rect;
    core::Rect2D rect;           // rect, roundedRect, ellipse
    double radius = 0;           // roundedRect corner radius; capsule half width
    unsigned corners = allRectCorners;  // roundedRect: the corners that are rounded
    core::Point2D a, b;          // capsule end points
    double strokeHalfWidth = 0;  // > 0: only the band this far either side of the outline
    bool operator==(const Shape&) const = default;

    static Shape rectangle(const core::Rect2D& r, double cornerRadius = 0, unsigned corners = allRectCorners);
    static Shape oval(const core::Rect2D& r);
    static Shape capsule(core::Point2D from, core::Point2D to, double halfWidth);
    Shape stroked(double halfWidth) const;

    // Signed distance in local units from the outline, negative inside.
    double distance(double x, double y) const;
    // The local rectangle the shape can cover.
    core::Rect2D extent() const;
};

// A shape placed in device space: how much of each device pixel it covers.
struct Coverage {
    Shape shape;
    core::Affine deviceToLocal;
    double pixelsPerUnit = 1;
    IRect bounds;
    bool operator==(const Coverage&) const = default;

    static Coverage make(const Shape& shape, const core::Affine& localToDevice);
    // 0…255 for the pixel at (x, y).
    int at(int x, int y) const;
};

// A colour ramp along a line: 256 premultiplied steps from `start` to `end` (local coordinates).
struct GradientRamp {
    std::array<Premul, 256> steps;
    core::Point2D start, end;
    bool operator==(const GradientRamp&) const = default;
};

void fillColor(const Surface& target, const IRect& clip, const Coverage& shape, Premul color);
// Clears what lies under the shape (destination-out): covered pixels become transparent.
void clearCoverage(const Surface& target, const IRect& clip, const Coverage& shape);
// Source pixel (i, j) lands on device pixel (dx + i, dy + j).
void blit(const Surface& target, const IRect& clip, const img::Bitmap& source, int dx, int dy, int opacity,
          bool sourceOpaque);
// The source resampled (bilinear) where its pixel rectangle lands under the map to device pixels.
void drawTransformed(const Surface& target, const IRect& clip, const img::Bitmap& source,
                     const core::Affine& sourceToDevice, int opacity);
void fillGradient(const Surface& target, const IRect& clip, const Coverage& shape, const GradientRamp& ramp);
// An 8-bit mask whose pixel (i, j) lands on (dx + i, dy + j), tinted with the colour.
void fillMask(const Surface& target, const IRect& clip, const cv::Mat& mask, int dx, int dy, Premul color);
// Draws one surface over another, optionally only where a shape covers.
void composite(const Surface& target, const IRect& clip, const Surface& source, int opacity, const Coverage* mask);
// Adds one surface to another (plus-lighter: each channel at most full), optionally only where a
// shape covers.
void compositeAdding(const Surface& target, const IRect& clip, const Surface& source, int opacity, const Coverage* mask);

}  // namespace pellix::ui::raster
