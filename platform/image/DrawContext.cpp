#include "platform/image/DrawContext.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"

namespace pellix::img {
namespace {

std::atomic<double> currentScreenScale{2.0};

// Larger contexts are refused like the platform refuses them, instead of failing to allocate.
constexpr double maxSide = 1 << 16;
constexpr std::int64_t maxPixels = std::int64_t(1) << 28;

// Pixels along one side: the size in pixels rounded up, ignoring rounding noise of the arithmetic
// that produced it (200.00000000001 stays 200). Zero when not positive or too large.
int pixelExtent(double points, double scale) {
    const double exact = points * scale;
    if (!(exact > 0) || exact > maxSide) return 0;
    return std::max(1, static_cast<int>(std::ceil(exact - 1e-7 * std::max(1.0, exact))));
}

// The pixel whose centre is the first at or after v.
int firstCentreAtOrAfter(double v) { return static_cast<int>(std::ceil(v - 0.5)); }

unsigned div255(unsigned x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Source-over of premultiplied BGRA pixels onto a row, each first scaled by its coverage.
// With a constant source, `source` is one pixel used for the whole span.
template <bool constantSource>
void blendSpan(std::uint8_t* d, const std::uint8_t* source, const std::uint8_t* coverage, int count) {
    for (int x = 0; x < count; ++x, d += 4) {
        const std::uint8_t* s = constantSource ? source : source + 4 * x;
        unsigned b = s[0], g = s[1], r = s[2], a = s[3];
        if (coverage) {
            const unsigned m = coverage[x];
            if (m == 0) continue;
            if (m != 255) b = div255(b * m), g = div255(g * m), r = div255(r * m), a = div255(a * m);
        }
        if (a == 0) continue;
        if (a == 255) {
            d[0] = static_cast<std::uint8_t>(b), d[1] = static_cast<std::uint8_t>(g);
            d[2] = static_cast<std::uint8_t>(r), d[3] = 255;
            continue;
        }
        // Saturating: pixels whose colour exceeds their alpha must not wrap around.
        const unsigned keep = 255 - a;
        d[0] = static_cast<std::uint8_t>(std::min(255u, b + div255(d[0] * keep)));
        d[1] = static_cast<std::uint8_t>(std::min(255u, g + div255(d[1] * keep)));
        d[2] = static_cast<std::uint8_t>(std::min(255u, r + div255(d[2] * keep)));
        d[3] = static_cast<std::uint8_t>(std::min(255u, a + div255(d[3] * keep)));
    }
}

int rowGrain(int width) { return std::max(1, 16384 / std::max(1, width)); }

// `src` lies inside `dst` at (x0, y0).
void compositeOver(cv::Mat& dst, const cv::Mat* clip, const cv::Mat& src, int x0, int y0) {
    core::parallelFor(0, src.rows, rowGrain(src.cols), [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) {
            const std::uint8_t* coverage = clip ? clip->ptr<std::uint8_t>(y0 + y) + x0 : nullptr;
            blendSpan<false>(dst.ptr<std::uint8_t>(y0 + y) + 4 * x0, src.ptr<std::uint8_t>(y), coverage, src.cols);
        }
    });
}

int interpolationFor(cv::Size from, cv::Size to) {
    return to.width < from.width || to.height < from.height ? cv::INTER_AREA : cv::INTER_LINEAR;
}

// How a mapping that only scales, flips and swaps axes lays the source on the device: the
// pixels it covers (by their centres) and the exact turns that come before one resampling.
struct AxisAlignedPlan {
    cv::Rect target;
    bool swapped, flipX, flipY;
};

std::optional<AxisAlignedPlan> planAxisAligned(const cv::Mat& src, const core::Affine& m) {
    const double tiny = 1e-9 * (std::abs(m.a) + std::abs(m.b) + std::abs(m.c) + std::abs(m.d));
    const bool straight = std::abs(m.b) <= tiny && std::abs(m.c) <= tiny;
    const bool swapped = std::abs(m.a) <= tiny && std::abs(m.d) <= tiny;
    if (!straight && !swapped) return std::nullopt;
    const core::Point2D p0 = m.apply({0, 0}), p1 = m.apply({double(src.cols), double(src.rows)});
    const int x0 = firstCentreAtOrAfter(std::min(p0.x, p1.x)), x1 = firstCentreAtOrAfter(std::max(p0.x, p1.x));
    const int y0 = firstCentreAtOrAfter(std::min(p0.y, p1.y)), y1 = firstCentreAtOrAfter(std::max(p0.y, p1.y));
    // After the swap, source x runs along device x with coefficient c and source y along device y with b.
    return AxisAlignedPlan{cv::Rect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)), swapped,
                           (straight ? m.a : m.c) < 0, (straight ? m.d : m.b) < 0};
}

// The source turned with exact pixel copies and resampled once. False when the picture reaches
// outside the bitmap, where the general warp draws only the part that shows. With `overwrite`
// (a blank destination without clip, where source-over is a copy) the result goes straight into place.
bool drawAxisAligned(cv::Mat& dst, const cv::Mat* clip, const cv::Mat& src, const AxisAlignedPlan& plan,
                     bool overwrite) {
    const cv::Rect& target = plan.target;
    if (target.empty()) return true;  // covers no pixel centre
    if (target.x < 0 || target.y < 0 || target.br().x > dst.cols || target.br().y > dst.rows) return false;

    cv::Mat turned = src;
    if (plan.swapped) cv::transpose(src, turned);
    if (plan.flipX || plan.flipY) {
        cv::Mat flipped;
        cv::flip(turned, flipped, plan.flipX && plan.flipY ? -1 : (plan.flipX ? 1 : 0));
        turned = flipped;
    }
    if (overwrite) {
        cv::Mat place = dst(target);
        if (turned.size() == target.size()) turned.copyTo(place);
        else cv::resize(turned, place, target.size(), 0, 0, interpolationFor(turned.size(), target.size()));
        return true;
    }
    if (turned.size() != target.size()) {
        cv::Mat resized;
        cv::resize(turned, resized, target.size(), 0, 0, interpolationFor(turned.size(), target.size()));
        turned = resized;
    }
    compositeOver(dst, clip, turned, target.x, target.y);
    return true;
}

// Any affine mapping: bilinear sampling of the part that shows, transparent outside the source,
// which also smooths the edges. A strong reduction is area-averaged first so it does not alias.
void drawWarped(cv::Mat& dst, const cv::Mat* clip, const cv::Mat& src, core::Affine m, bool overwrite) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const core::Point2D corner : {core::Point2D{0, 0}, core::Point2D{double(src.cols), 0},
                                       core::Point2D{0, double(src.rows)}, core::Point2D{double(src.cols), double(src.rows)}}) {
        const core::Point2D p = m.apply(corner);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const int x0 = static_cast<int>(std::max(0.0, std::floor(minX)));
    const int y0 = static_cast<int>(std::max(0.0, std::floor(minY)));
    const int x1 = static_cast<int>(std::min(double(dst.cols), std::ceil(maxX)));
    const int y1 = static_cast<int>(std::min(double(dst.rows), std::ceil(maxY)));
    if (x1 <= x0 || y1 <= y0) return;
    if (std::abs(m.a * m.d - m.b * m.c) < 1e-12) return;  // squeezed to a line: covers nothing

    cv::Mat source = src;
    const double alongX = std::hypot(m.a, m.b), alongY = std::hypot(m.c, m.d);
    if (alongX < 1 || alongY < 1) {
        const cv::Size reduced(std::max(1, static_cast<int>(std::lround(src.cols * std::min(1.0, alongX)))),
                               std::max(1, static_cast<int>(std::lround(src.rows * std::min(1.0, alongY)))));
        if (reduced != src.size()) {
            cv::resize(src, source, reduced, 0, 0, cv::INTER_AREA);
            m = core::Affine::scale(double(src.cols) / reduced.width, double(src.rows) / reduced.height).concat(m);
        }
    }
    // Destination pixel (x, y) of the drawn part → source pixel index, both at pixel centres.
    const core::Affine inv = m.inverted();
    const double cx = x0 + 0.5, cy = y0 + 0.5;
    const cv::Matx23d map(inv.a, inv.c, inv.a * cx + inv.c * cy + inv.tx - 0.5,
                          inv.b, inv.d, inv.b * cx + inv.d * cy + inv.ty - 0.5);
    const cv::Size size(x1 - x0, y1 - y0);
    cv::Mat place = dst(cv::Rect(x0, y0, size.width, size.height));
    cv::Mat warped;
    cv::warpAffine(source, overwrite ? place : warped, map, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar::all(0));
    if (!overwrite) compositeOver(dst, clip, warped, x0, y0);
}

// `sourceToDevice` maps source pixel edges (0…cols, 0…rows) to device pixel edges.
void drawPixels(cv::Mat& dst, const cv::Mat* clip, const cv::Mat& src, const core::Affine& sourceToDevice,
                bool overwrite) {
    if (src.empty() || dst.empty()) return;
    const auto plan = planAxisAligned(src, sourceToDevice);
    if (!plan || !drawAxisAligned(dst, clip, src, *plan, overwrite)) drawWarped(dst, clip, src, sourceToDevice, overwrite);
}

// Stored pixels drawn y-up into the rectangle: row 0 at its bottom edge.
core::Affine bitmapToUser(const cv::Mat& pixels, const core::Rect2D& rect) {
    const core::Rect2D r = rect.standardized();
    return core::Affine::scale(r.width() / pixels.cols, -r.height() / pixels.rows)
        .concat(core::Affine::translation(r.minX(), r.maxY()));
}

// Stored pixel edges → the picture as shown, for each orientation (W, H: the stored size).
core::Affine storedToUpright(Orientation orientation, double W, double H) {
    switch (orientation) {
        case Orientation::up: return {};
        case Orientation::down: return {-1, 0, 0, -1, W, H};
        case Orientation::left: return {0, -1, 1, 0, 0, W};
        case Orientation::right: return {0, 1, -1, 0, H, 0};
        case Orientation::upMirrored: return {-1, 0, 0, 1, W, 0};
        case Orientation::downMirrored: return {1, 0, 0, -1, 0, H};
        case Orientation::leftMirrored: return {0, 1, 1, 0, 0, 0};
        case Orientation::rightMirrored: return {0, -1, -1, 0, H, W};
    }
    return {};
}

// Straight colour → one premultiplied BGRA pixel.
std::array<std::uint8_t, 4> premultipliedPixel(const Color& c) {
    const double a = std::clamp(c.alpha, 0.0, 1.0);
    auto byte = [&](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
    return {byte(c.blue), byte(c.green), byte(c.red), static_cast<std::uint8_t>(std::lround(a * 255))};
}

// Narrows [lo, hi) to the x with low <= k·x + m < high.
void narrowSpan(double k, double m, double low, double high, double& lo, double& hi) {
    if (k == 0) {
        if (!(m >= low && m < high)) hi = lo;
        return;
    }
    double a = (low - m) / k, b = (high - m) / k;
    if (k < 0) std::swap(a, b);
    lo = std::max(lo, a), hi = std::min(hi, b);
}

}  // namespace

double screenScale() { return currentScreenScale.load(); }

void setScreenScale(double scale) {
    if (scale > 0) currentScreenScale.store(scale);
}

DrawContext::DrawContext(core::Size2D size, double scale, bool opaque)
    : size_(size), scale_(scale > 0 ? scale : screenScale()), opaque_(opaque), blank_(!opaque), cleared_(opaque) {
    const int w = pixelExtent(size.width, scale_), h = pixelExtent(size.height, scale_);
    if (w > 0 && h > 0 && std::int64_t(w) * h <= maxPixels) {
        bitmap_ = Bitmap(cv::Mat(h, w, CV_8UC4));
        if (opaque) bitmap_.mat().setTo(cv::Scalar(0, 0, 0, 255));
    }
    state_.userToDevice = core::Affine::scale(scale_, scale_);
}

void DrawContext::clearIfPending() {
    if (!cleared_) bitmap_.mat().setTo(cv::Scalar::all(0));
    cleared_ = true;
}

Bitmap& DrawContext::pixels() {
    clearIfPending();
    blank_ = false;  // the caller may write
    return bitmap_;
}

void DrawContext::draw(const cv::Mat& source, const core::Affine& sourceToUser) {
    if (source.empty() || bitmap_.empty()) return;
    const core::Affine toDevice = sourceToUser.concat(state_.userToDevice);
    const bool overwrite = blank_ && !state_.clip;
    if (!cleared_) {
        const auto plan = planAxisAligned(source, toDevice);
        const bool coversAll = overwrite && plan && plan->target == cv::Rect(0, 0, bitmap_.width(), bitmap_.height());
        if (coversAll) cleared_ = true;
        else clearIfPending();
    }
    drawPixels(bitmap_.mat(), state_.clip.get(), source, toDevice, overwrite);
    blank_ = false;
}

void DrawContext::saveGState() { saved_.push_back(state_); }

void DrawContext::restoreGState() {
    if (saved_.empty()) return;
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

void DrawContext::translateBy(double tx, double ty) { concat(core::Affine::translation(tx, ty)); }
void DrawContext::scaleBy(double sx, double sy) { concat(core::Affine::scale(sx, sy)); }
void DrawContext::rotateBy(double radians) { concat(core::Affine::rotation(radians)); }
void DrawContext::concat(const core::Affine& transform) { state_.userToDevice = transform.concat(state_.userToDevice); }

void DrawContext::drawImage(const Image& image, const core::Rect2D& rect) {
    const cv::Mat& stored = image.pixels()->mat();
    if (stored.empty()) return;
    const double W = stored.cols, H = stored.rows;
    const bool swaps = swapsAxes(image.orientation());
    const double uprightW = swaps ? H : W, uprightH = swaps ? W : H;
    const core::Rect2D r = rect.standardized();
    draw(stored, storedToUpright(image.orientation(), W, H)
                     .concat(core::Affine::scale(r.width() / uprightW, r.height() / uprightH))
                     .concat(core::Affine::translation(r.minX(), r.minY())));
}

void DrawContext::drawBitmap(const Bitmap& bitmap, const core::Rect2D& rect) {
    if (bitmap.empty()) return;
    draw(bitmap.mat(), bitmapToUser(bitmap.mat(), rect));
}

void DrawContext::fill(const core::Rect2D& rect, const Color& color) {
    const core::Rect2D r = rect.standardized();
    if (bitmap_.empty() || r.isEmpty()) return;
    const core::Affine& m = state_.userToDevice;
    if (std::abs(m.a * m.d - m.b * m.c) < 1e-12) return;
    const core::Affine inv = m.inverted();
    const auto pixel = premultipliedPixel(color);
    clearIfPending();
    blank_ = false;
    cv::Mat& dst = bitmap_.mat();
    const cv::Mat* clip = state_.clip.get();
    core::parallelFor(0, dst.rows, rowGrain(dst.cols), [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) {
            // The device x whose pixel centres map inside the rectangle form one span per row.
            const double cy = y + 0.5;
            double lo = 0, hi = dst.cols;
            narrowSpan(inv.a, inv.c * cy + inv.tx, r.minX(), r.maxX(), lo, hi);
            narrowSpan(inv.b, inv.d * cy + inv.ty, r.minY(), r.maxY(), lo, hi);
            const int xs = std::max(0, firstCentreAtOrAfter(lo)), xe = std::min(dst.cols, firstCentreAtOrAfter(hi));
            if (xe <= xs) continue;
            const std::uint8_t* coverage = clip ? clip->ptr<std::uint8_t>(y) + xs : nullptr;
            blendSpan<true>(dst.ptr<std::uint8_t>(y) + 4 * xs, pixel.data(), coverage, xe - xs);
        }
    });
}

void DrawContext::clipToMask(const core::Rect2D& rect, const Bitmap& mask) {
    if (bitmap_.empty()) return;
    cv::Mat drawn(bitmap_.height(), bitmap_.width(), CV_8UC4, cv::Scalar::all(0));
    if (!mask.empty())
        drawPixels(drawn, nullptr, mask.mat(), bitmapToUser(mask.mat(), rect).concat(state_.userToDevice), true);
    cv::Mat coverage;
    cv::cvtColor(drawn, coverage, cv::COLOR_BGRA2GRAY);
    if (state_.clip) cv::multiply(*state_.clip, coverage, coverage, 1.0 / 255);
    state_.clip = std::make_shared<const cv::Mat>(std::move(coverage));
}

ImagePtr DrawContext::makeImage() & {
    if (bitmap_.empty()) return nullptr;
    clearIfPending();
    return Image::make(Bitmap(bitmap_.mat().clone()), scale_, Orientation::up);
}

ImagePtr DrawContext::makeImage() && {
    if (bitmap_.empty()) return nullptr;
    clearIfPending();
    return Image::make(std::move(bitmap_), scale_, Orientation::up);
}

}  // namespace pellix::img
