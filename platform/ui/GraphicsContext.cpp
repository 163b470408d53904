/*
 * Draws shapes, gradients, pictures and text onto a raster surface under a current transform and a
 * clip in device pixels. Both sit in one state value, which saveGState pushes and restoreGState
 * brings back. A shape is turned into coverage through the transform, and the raster functions
 * then paint that coverage inside the clip. Pictures and text have a direct path for upright
 * transforms and a slower one for turned, mirrored or unevenly scaled ones.
 */
#include "platform/ui/GraphicsContext.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ui/AnimatedValue.hpp"
#include "platform/ui/FontFace.hpp"

namespace pellix::ui {
namespace {

// Compared exactly, with no tolerance: a rotation that leaves even a tiny b or c counts as turned,
// and a mirrored or zero scale fails as well.
bool isAxisAligned(const core::Affine& m) { return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0; }

}  // namespace

// The clip starts inside the target's area and clipToRect only intersects it further, so the clip
// handed to the raster functions stays within the surface.
GraphicsContext::GraphicsContext(const raster::Surface& target, const core::Affine& userToDevice,
                                 const raster::IRect& clip)
    : target_(target), state_{userToDevice, clip.intersect(target.area)} {}

// Drawing lands in the bitmap's own pixels; drawText relies on this when it draws the bitmap
// afterwards.
GraphicsContext GraphicsContext::forBitmap(img::Bitmap& bitmap, double scale) {
    const raster::Surface surface = raster::Surface::of(bitmap);
    return GraphicsContext(surface, core::Affine::scale(scale, scale), surface.area);
}

void GraphicsContext::saveGState() { saved_.push_back(state_); }

// A restore without a matching save leaves the state as it is. This is also the only way to a
// wider clip, since clipToRect can only shrink it.
void GraphicsContext::restoreGState() {
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
}

void GraphicsContext::translateBy(double tx, double ty) { concat(core::Affine::translation(tx, ty)); }
void GraphicsContext::scaleBy(double sx, double sy) { concat(core::Affine::scale(sx, sy)); }
void GraphicsContext::rotateBy(double radians) { concat(core::Affine::rotation(radians)); }
// The new transform is applied before the current one, so its numbers are in user units: after
// scaleBy(2, 2), translateBy(10, 0) moves the origin by 20 device pixels, not 10.
void GraphicsContext::concat(const core::Affine& transform) { state_.ctm = transform.concat(state_.ctm); }

void GraphicsContext::clipToRect(const core::Rect2D& rect) {
    const core::Affine& m = state_.ctm;
    // The clip is an upright box of whole pixels. An upright transform gives the rectangle itself,
    // rounded; a turned one can only give the box around it, which also lets through the corners
    // outside the turned rectangle.
    const raster::IRect r = isAxisAligned(m)
                                ? raster::roundedRect({m.apply(rect.origin), {rect.size.width * m.a, rect.size.height * m.d}})
                                : raster::deviceBounds(rect, m);
    state_.clip = state_.clip.intersect(r);
}

double GraphicsContext::deviceScale() const {
    const core::Affine& m = state_.ctm;
    // The square root of the area factor, so turning does not change it and mirroring does not
    // make it negative. Uneven scales give their geometric mean: 2 across and 8 down give 4.
    return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

void GraphicsContext::fillShape(const raster::Shape& shape, const Color& color) {
    raster::fillColor(target_, state_.clip, raster::Coverage::make(shape, state_.ctm), color.premultipliedBGRA());
}

void GraphicsContext::fillRect(const core::Rect2D& rect, const Color& color) {
    fillShape(raster::Shape::rectangle(rect), color);
}

void GraphicsContext::fillRoundedRect(const core::Rect2D& rect, double radius, const Color& color) {
    fillShape(raster::Shape::rectangle(rect, radius), color);
}

void GraphicsContext::fillEllipse(const core::Rect2D& rect, const Color& color) {
    fillShape(raster::Shape::oval(rect), color);
}

void GraphicsContext::clearRoundedRect(const core::Rect2D& rect, double radius) {
    raster::clearCoverage(target_, state_.clip, raster::Coverage::make(raster::Shape::rectangle(rect, radius), state_.ctm));
}

void GraphicsContext::strokeRoundedRect(const core::Rect2D& rect, double radius, double width, const Color& color) {
    fillShape(raster::Shape::rectangle(rect, radius).stroked(width / 2), color);
}

void GraphicsContext::strokeEllipse(const core::Rect2D& rect, double width, const Color& color) {
    fillShape(raster::Shape::oval(rect).stroked(width / 2), color);
}

// Round caps take the capsule path before the length is checked, so a line between two equal
// points still reaches the rasteriser there, while butt and square lines of no length draw
// nothing.
void GraphicsContext::strokeLine(core::Point2D from, core::Point2D to, double width, const Color& color, LineCap cap) {
    const double half = width / 2;
    if (cap == LineCap::round) {
        fillShape(raster::Shape::capsule(from, to, half), color);
        return;
    }
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    if (length == 0) return;
    // A rectangle along the line in a frame turned to the line's direction.
    const double extend = cap == LineCap::square ? half : 0;
    // The rectangle starts at the origin along x and is then turned and moved onto the line. From
    // (10, 10) to (10, 30), width 4, square caps: length 20, the rectangle spans -2 to 22 by -2 to
    // 2 and lands on x 8 to 12, y 8 to 32.
    const core::Affine along =
        core::Affine::rotation(std::atan2(dy, dx)).concat(core::Affine::translation(from.x, from.y));
    raster::fillColor(target_, state_.clip,
                      raster::Coverage::make(raster::Shape::rectangle({{-extend, -half}, {length + 2 * extend, width}}),
                                             along.concat(state_.ctm)),
                      color.premultipliedBGRA());
}

void GraphicsContext::fillLinearGradient(const core::Rect2D& rect, double cornerRadius,
                                         const std::vector<Color>& colors, const std::vector<double>& locations,
                                         core::Point2D start, core::Point2D end) {
    if (colors.empty()) return;
    raster::fillGradient(target_, state_.clip,
                         raster::Coverage::make(raster::Shape::rectangle(rect, cornerRadius), state_.ctm),
                         makeGradientRamp(colors, locations, start, end));
}

void GraphicsContext::drawImage(const img::Image& image, const core::Rect2D& rect, double opacity) {
    if (image.pixels()->empty()) return;
    drawBitmap(image.orientation() == img::Orientation::up ? *image.pixels() : image.uprightBitmap(), rect, opacity);
}

void GraphicsContext::drawBitmap(const img::Bitmap& pixels, const core::Rect2D& rect, double opacity) {
    if (pixels.empty() || rect.isEmpty()) return;
    // Opacity outside 0 to 1 is clamped before it becomes a byte; 0.5 gives 127.5, which rounds to
    // 128.
    const int alpha = static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    const core::Rect2D r = rect.standardized();
    if (isAxisAligned(state_.ctm)) {
        const core::Point2D o = state_.ctm.apply(r.origin);
        const raster::IRect dest =
            raster::roundedRect({o, {r.width() * state_.ctm.a, r.height() * state_.ctm.d}});
        if (dest.empty()) return;
        // When the rounded size matches the bitmap, pixels are copied one to one and stay sharp:
        // 100 pixels across 50 points at scale 2 need no resampling.
        if (dest.width() == pixels.width() && dest.height() == pixels.height()) {
            raster::blit(target_, state_.clip, pixels, dest.x0, dest.y0, alpha, pixels.isOpaque());
            return;
        }
        // Kept between calls: a movie's frames are scaled to the same size one after another.
        thread_local cv::Mat scaled;
        // Area averaging is used only when both sides shrink; 400 by 300 pixels into 200 by 300 is
        // still scaled linearly.
        const bool shrinking = dest.width() < pixels.width() && dest.height() < pixels.height();
        cv::resize(pixels.mat(), scaled, cv::Size(dest.width(), dest.height()), 0, 0,
                   shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
        const img::Bitmap resized(scaled);
        // Scaled, an opaque picture stays opaque.
        raster::blit(target_, state_.clip, resized, dest.x0, dest.y0, alpha, pixels.isOpaque());
        return;
    }
    // Maps source pixels onto the rectangle in user space, then on through the current transform.
    // For 200 pixels across 50 points starting at x 10 the factor is 0.25, so pixel edge 200 lands
    // on 60.
    const core::Affine sourceToUser = core::Affine::scale(r.width() / pixels.width(), r.height() / pixels.height())
                                          .concat(core::Affine::translation(r.minX(), r.minY()));
    raster::drawTransformed(target_, state_.clip, pixels, sourceToUser.concat(state_.ctm), alpha);
}

void GraphicsContext::drawText(const TextLayout& layout, const core::Rect2D& rect, TextAlignment alignment,
                               const Color& color) {
    const core::Affine& m = state_.ctm;
    // drawTextAligned uses one scale for both directions, so the two must agree here.
    if (isAxisAligned(m) && std::abs(m.a - m.d) < 1e-9) {
        drawTextAligned(layout, rect, alignment, color);
        return;
    }
    // Turned or stretched text: drawn upright into a picture of its own, then that picture drawn.
    const double scale = std::max(deviceScale(), 0.01);
    img::Bitmap pixels(static_cast<int>(std::ceil(rect.width() * scale)), static_cast<int>(std::ceil(rect.height() * scale)));
    if (pixels.empty()) return;
    GraphicsContext upright = forBitmap(pixels, scale);
    upright.drawTextAligned(layout, {{0, 0}, rect.size}, alignment, color);
    // The size comes from the pixels, not from rect, because rounding up made the picture slightly
    // larger: 10.3 points at scale 2 become 21 pixels, drawn 10.5 points wide, so the glyphs are
    // not squeezed.
    drawBitmap(pixels, {rect.origin, {pixels.width() / scale, pixels.height() / scale}});
}

void GraphicsContext::drawTextAligned(const TextLayout& layout, const core::Rect2D& rect, TextAlignment alignment,
                                      const Color& color) {
    // Needs an upright transform with equal scales: drawText checks this for its own context and
    // gets it from forBitmap for the other.
    const core::Affine& m = state_.ctm;
    const double scale = m.a;
    const Font& font = layout.font();
    const double pixelsPerEm = font.pointSize() * scale;
    const raster::Premul ink = color.premultipliedBGRA();
    const raster::IRect clip = state_.clip;
    double baseline = rect.minY() + font.ascender();
    for (const TextLine& line : layout.lines()) {
        double x = rect.minX();
        if (alignment == TextAlignment::center) x += (rect.width() - line.width) / 2;
        if (alignment == TextAlignment::right) x += rect.width() - line.width;
        // Rounded once per line, so the line's glyphs share one pixel row, while the baseline
        // itself stays unrounded and errors do not add up from line to line.
        const int baselinePx = static_cast<int>(std::lround(baseline * scale + m.ty));
        for (const PlacedGlyph& g : line.glyphs) {
            const GlyphImage glyph = g.face->glyph(g.glyph, pixelsPerEm);
            if (glyph.coverage.empty()) continue;
            const int gx = static_cast<int>(std::lround((x + g.x) * scale + m.tx)) + glyph.left;
            const int gy = baselinePx - glyph.top;
            raster::fillMask(target_, clip, glyph.coverage, gx, gy, ink);
        }
        baseline += font.lineHeight();
    }
}

raster::GradientRamp makeGradientRamp(const std::vector<Color>& colors, const std::vector<double>& locations,
                                      core::Point2D start, core::Point2D end) {
    raster::GradientRamp ramp;
    ramp.start = start;
    ramp.end = end;
    const std::size_t n = colors.size();
    auto locationOf = [&](std::size_t i) {
        // Locations count only when there is one per colour; otherwise colours are spread evenly,
        // three of them at 0, 0.5 and 1.
        if (locations.size() == n) return locations[i];
        return n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    };
    for (int s = 0; s < 256; ++s) {
        const double t = s / 255.0;
        Color c = colors.empty() ? Color::clear() : colors.front();
        // Up to the first location the first colour holds, and past the last location the last one
        // does.
        if (n > 1 && t > locationOf(0)) {
            c = colors.back();
            for (std::size_t i = 1; i < n; ++i) {
                const double l0 = locationOf(i - 1), l1 = locationOf(i);
                // The first segment ending at or after t is used. With colours at 0, 0.5 and 1,
                // step 64 is t = 0.251, about half way from the first to the second. Two colours
                // at the same location make a hard edge.
                if (t <= l1) {
                    const double f = l1 > l0 ? (t - l0) / (l1 - l0) : 1;
                    const AnimatedValue v = interpolate(colors[i - 1], colors[i], f);
                    c = std::get<Color>(v);
                    break;
                }
            }
        }
        ramp.steps[static_cast<std::size_t>(s)] = c.premultipliedBGRA();
    }
    return ramp;
}

}  // namespace pellix::ui
