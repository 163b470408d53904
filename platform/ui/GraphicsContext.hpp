#pragma once
#include <string_view>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Raster.hpp"
#include "platform/ui/TextLayout.hpp"

namespace pellix::ui {

enum class LineCap { butt, round, square };

// Where views and layers draw their own content: user space in points (origin top left, y down)
// mapped to device pixels by the current transform, drawing source-over with anti-aliased edges.
class GraphicsContext {
public:
    GraphicsContext(const raster::Surface& target, const core::Affine& userToDevice, const raster::IRect& clip);
    // User points onto a whole bitmap at `scale` pixels per point.
    static GraphicsContext forBitmap(img::Bitmap& bitmap, double scale);

    void saveGState();
    void restoreGState();
    void translateBy(double tx, double ty);
    void scaleBy(double sx, double sy);
    void rotateBy(double radians);
    void concat(const core::Affine& transform);
    // Limits drawing to the device pixels the rectangle covers.
    void clipToRect(const core::Rect2D& rect);

    const core::Affine& ctm() const { return state_.ctm; }
    // Device pixels per point along the current transform.
    double deviceScale() const;

    void fillRect(const core::Rect2D& rect, const Color& color);
    void fillRoundedRect(const core::Rect2D& rect, double radius, const Color& color);
    void fillEllipse(const core::Rect2D& rect, const Color& color);
    // Clears what is drawn under the rounded rectangle, so what lies beneath the view shows there.
    void clearRoundedRect(const core::Rect2D& rect, double radius);
    void strokeRoundedRect(const core::Rect2D& rect, double radius, double width, const Color& color);
    void strokeEllipse(const core::Rect2D& rect, double width, const Color& color);
    void strokeLine(core::Point2D from, core::Point2D to, double width, const Color& color, LineCap cap = LineCap::butt);
    // Colours at `locations` (0…1, spread evenly when empty) along start → end, filling the shape.
    void fillLinearGradient(const core::Rect2D& rect, double cornerRadius, const std::vector<Color>& colors,
                            const std::vector<double>& locations, core::Point2D start, core::Point2D end);
    // The picture upright, stretched over the rectangle.
    void drawImage(const img::Image& image, const core::Rect2D& rect, double opacity = 1);
    void drawBitmap(const img::Bitmap& pixels, const core::Rect2D& rect, double opacity = 1);
    // Laid-out text in a rectangle: lines from its top, each aligned in its width.
    void drawText(const TextLayout& layout, const core::Rect2D& rect, TextAlignment alignment, const Color& color);

private:
    struct State {
        core::Affine ctm;
        raster::IRect clip;
    };
    void fillShape(const raster::Shape& shape, const Color& color);
    void drawTextAligned(const TextLayout& layout, const core::Rect2D& rect, TextAlignment alignment, const Color& color);

    raster::Surface target_;
    State state_;
    std::vector<State> saved_;
};

// The 256-step ramp of colours at locations along a line.
raster::GradientRamp makeGradientRamp(const std::vector<Color>& colors, const std::vector<double>& locations,
                                      core::Point2D start, core::Point2D end);

}  // namespace pellix::ui
