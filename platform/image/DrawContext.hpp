#pragma once
#include <memory>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/image/Image.hpp"

namespace pellix::img {

// A colour as drawing takes it: straight (not premultiplied) components in 0…1.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;

    static Color white(double level, double alpha = 1) { return {level, level, level, alpha}; }
    Color withAlpha(double a) const { return {red, green, blue, a}; }
};

// The main screen's scale (pixels per point), which contexts made with scale 0 use.
// The desktop profile's screen has scale 2; the host or a test may set another.
double screenScale();
void setScreenScale(double scale);

// An offscreen bitmap to draw into, like a platform image context.
//
// User space is in points with the origin at the top left and y growing down. The bitmap has
// ceil(size × scale) pixels a side. Drawing composites premultiplied pixels source-over through
// the current clip. Transforms and the clip are graphics state, saved and restored together.
class DrawContext {
public:
    // Scale 0 means the screen's scale. A size that is not positive (or too large to allocate)
    // gives a context without pixels, whose picture is none.
    DrawContext(core::Size2D size, double scale, bool opaque);

    core::Size2D size() const { return size_; }
    double scale() const { return scale_; }
    bool isOpaque() const { return opaque_; }
    int pixelWidth() const { return bitmap_.width(); }
    int pixelHeight() const { return bitmap_.height(); }

    void saveGState();
    void restoreGState();  // without a saved state, nothing changes

    // Each change applies before the current transform, as drawing systems concatenate.
    void translateBy(double tx, double ty);
    void scaleBy(double sx, double sy);
    void rotateBy(double radians);
    void concat(const core::Affine& transform);

    // The picture as it is shown (its orientation applied), its top row at the rectangle's top.
    void drawImage(const Image& image, const core::Rect2D& rect);
    // Stored pixels without orientation handling, drawn y-up: the first row lands at the
    // rectangle's bottom edge (maxY), so in this top-left space a bitmap comes out upside down.
    void drawBitmap(const Bitmap& bitmap, const core::Rect2D& rect);
    void fill(const core::Rect2D& rect, const Color& color);
    // Limits later drawing to the mask drawn as drawBitmap would draw it; a mask pixel lets
    // through as much as its premultiplied grey level (white lets all through, black or
    // transparent nothing). Outside the rectangle nothing is drawn.
    void clipToMask(const core::Rect2D& rect, const Bitmap& mask);

    // The pixels, for kernels that work on them in place.
    Bitmap& pixels();
    // The pixels as a picture of the context's scale, orientation up; none without pixels.
    // A context used up by the call hands its pixels over instead of copying them.
    ImagePtr makeImage() &;
    ImagePtr makeImage() &&;

private:
    struct GState {
        core::Affine userToDevice;
        std::shared_ptr<const cv::Mat> clip;  // 8-bit coverage of the whole bitmap, or none
    };

    void draw(const cv::Mat& source, const core::Affine& sourceToUser);
    void clearIfPending();

    core::Size2D size_;
    double scale_;
    bool opaque_;
    Bitmap bitmap_;
    // Every pixel is still transparent: a draw may write its pixels instead of compositing.
    bool blank_;
    // The bitmap's memory holds its starting pixels. A new transparent context clears it on
    // first need, so a first draw that covers every pixel writes it only once.
    bool cleared_;
    GState state_;
    std::vector<GState> saved_;
};

}  // namespace pellix::img
