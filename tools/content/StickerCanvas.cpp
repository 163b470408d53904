/*
 * Outlines are built as plain point lists and colours as functions of the picture position; the
 * canvas rasterises the outlines into coverage masks and blends the colours through them. Each
 * drawing call blends over what earlier calls left, so the order of calls is the stacking order.
 * Everything gathers in one premultiplied float image on the finer grid, while callers keep to
 * picture coordinates. Reading the picture scales a copy down, so drawing can go on afterwards.
 */
#include "tools/content/StickerCanvas.hpp"

#include <cmath>

#include <opencv2/imgproc.hpp>

namespace pellix::tools {
namespace {

// Contour points carry 4 fractional bits, 16 steps to a fine-grid pixel; the shifts in rasterise
// and both OpenCV draw calls rely on the same value.
constexpr int subpixelBits = 4;

std::vector<cv::Point> onGrid(const Polygon& shape, int scale) {
    std::vector<cv::Point> out;
    out.reserve(shape.size());
    const double factor = scale * (1 << subpixelBits);
    for (const auto& p : shape)
        out.emplace_back(static_cast<int>(std::lround(p.x * factor)), static_cast<int>(std::lround(p.y * factor)));
    return out;
}

}  // namespace

Paint solid(Rgb colour) {
    return [colour](double, double) { return colour; };
}

// Projects each point onto the axis, so the colour is constant across it and the clamp carries the
// end colours on past both ends. From (0, 0) to (10, 0), the point (5, 7) gives 50 / 100 = 0.5.
// The ends must differ, because their squared distance is the divisor.
Paint linearGradient(cv::Point2d from, Rgb fromColour, cv::Point2d to, Rgb toColour) {
    const cv::Point2d axis = to - from;
    const double length2 = axis.dot(axis);
    return [=](double x, double y) {
        const double t = clamp01((cv::Point2d(x, y) - from).dot(axis) / length2);
        return mix(fromColour, toColour, t);
    };
}

Paint radialGradient(cv::Point2d centre, double radius, Rgb inner, Rgb outer) {
    return [=](double x, double y) {
        return mix(inner, outer, clamp01(std::hypot(x - centre.x, y - centre.y) / radius));
    };
}

// The first point is not repeated at the end: a fill closes the outline by itself, a stroke needs
// `closed`. As y grows downwards, a positive rotation turns clockwise.
Polygon ellipse(cv::Point2d centre, double rx, double ry, double rotation, int steps) {
    Polygon out;
    const double c = std::cos(rotation), s = std::sin(rotation);
    for (int i = 0; i < steps; ++i) {
        const double t = 2 * CV_PI * i / steps;
        const double x = rx * std::cos(t), y = ry * std::sin(t);
        out.emplace_back(centre.x + c * x - s * y, centre.y + s * x + c * y);
    }
    return out;
}

Polygon star(cv::Point2d centre, double outer, double inner, int points, double rotation) {
    Polygon out;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        // Starts straight up and steps half a point at a time: 36 degrees for five points, outer
        // tips on the even steps.
        const double t = rotation - CV_PI / 2 + CV_PI * i / points;
        out.emplace_back(centre.x + r * std::cos(t), centre.y + r * std::sin(t));
    }
    return out;
}

Polygon heart(cv::Point2d centre, double size, int steps) {
    // The classic heart curve, 32 units wide, turned so its point faces down.
    Polygon out;
    const double k = size / 34.0;
    for (int i = 0; i < steps; ++i) {
        const double t = 2 * CV_PI * i / steps;
        const double x = 16 * std::pow(std::sin(t), 3);
        const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // The curve's y runs from -17 at the tip to about 12 at the lobes, so adding 2.5 centres
        // it in height; the minus sign turns it for a y axis that grows downwards.
        out.emplace_back(centre.x + k * x, centre.y - k * (y + 2.5));
    }
    return out;
}

Polygon roundedRect(cv::Rect2d box, double radius) {
    Polygon out;
    // Limiting the radius to half of each side keeps the corner arcs from crossing; at the limit a
    // square becomes a circle.
    const double r = std::min({radius, box.width / 2, box.height / 2});
    const cv::Point2d corners[] = {{box.x + box.width - r, box.y + r},
                                   {box.x + box.width - r, box.y + box.height - r},
                                   {box.x + r, box.y + box.height - r},
                                   {box.x + r, box.y + r}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= 12; ++i) {
            // Corner c sweeps a quarter turn from -90 + 90 * c degrees, which matches the order of
            // `corners`: top right, bottom right, bottom left, top left. The straight sides come
            // from joining one arc's end to the next one's start.
            const double t = -CV_PI / 2 + CV_PI / 2 * (c + i / 12.0);
            out.emplace_back(corners[c].x + r * std::cos(t), corners[c].y + r * std::sin(t));
        }
    return out;
}

// Returns steps + 1 points, both ends included, so that consecutive pieces can be joined at p3.
Polygon bezier(cv::Point2d p0, cv::Point2d p1, cv::Point2d p2, cv::Point2d p3, int steps) {
    Polygon out;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps, u = 1 - t;
        out.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
    }
    return out;
}

Polygon mirroredX(const Polygon& shape, double axisX) {
    Polygon out;
    out.reserve(shape.size());
    // Walking backwards lets the mirrored half be appended to the original one as a continuous
    // outline, and keeps its winding direction. With the axis at 10, x = 3 becomes 17.
    for (auto it = shape.rbegin(); it != shape.rend(); ++it) out.emplace_back(2 * axisX - it->x, it->y);
    return out;
}

StickerCanvas::StickerCanvas(int width, int height, int supersample)
    : width_(width), height_(height), scale_(supersample),
      premultiplied_(height * supersample, width * supersample, CV_32FC4, cv::Scalar::all(0)) {}

void StickerCanvas::fill(const std::vector<Polygon>& shapes, const Paint& paint, double opacity) {
    std::vector<std::vector<cv::Point>> contours;
    for (const auto& shape : shapes) contours.push_back(onGrid(shape, scale_));
    // The empty rectangle takes on the first box, then grows to hold the others.
    cv::Rect area;
    for (const auto& contour : contours) area |= cv::boundingRect(contour);
    // One fillPoly call for all contours gives the even-odd rule: a point under two shapes stays
    // empty, under three it is filled. It also applies the opacity once to the whole group.
    rasterise(contours, area, 1, paint, opacity, [&](cv::Mat& coverage, const auto& local) {
        cv::fillPoly(coverage, local, cv::Scalar(255), cv::LINE_AA, subpixelBits);
    });
}

void StickerCanvas::stroke(const Polygon& line, double width, const Paint& paint, bool closed, double opacity) {
    const std::vector<std::vector<cv::Point>> contours{onGrid(line, scale_)};
    // OpenCV takes the thickness in whole pixels, not subpixels; the minimum of 1 keeps hairlines
    // visible. It also serves as the margin, since the line reaches outside its points' box.
    const int thickness = std::max(1, static_cast<int>(std::lround(width * scale_)));
    rasterise(contours, cv::boundingRect(contours[0]), thickness, paint, opacity, [&](cv::Mat& coverage, const auto& local) {
        cv::polylines(coverage, local, closed, cv::Scalar(255), thickness, cv::LINE_AA, subpixelBits);
    });
}

// The shifts round down, so the extra pixels on each side make up for the lost fractions and the
// soft edge. With margin 1, subpixel x 328 and width 100 give a box from pixel 18 up to 29, around
// a shape from 20.5 to 26.75.
template <class Draw>
void StickerCanvas::rasterise(const std::vector<std::vector<cv::Point>>& contours, cv::Rect subpixelBox, int margin,
                              const Paint& paint, double opacity, const Draw& draw) {
    // Only the shape's own box of the fine grid is drawn and blended.
    const cv::Rect box((subpixelBox.x >> subpixelBits) - margin - 1, (subpixelBox.y >> subpixelBits) - margin - 1,
                       (subpixelBox.width >> subpixelBits) + 2 * margin + 3, (subpixelBox.height >> subpixelBits) + 2 * margin + 3);
    const cv::Rect area = box & cv::Rect(0, 0, premultiplied_.cols, premultiplied_.rows);
    if (area.empty()) return;
    // Moving by whole pixels keeps each point's fraction, so clipping does not change the
    // antialiasing.
    const cv::Point shift(area.x << subpixelBits, area.y << subpixelBits);
    std::vector<std::vector<cv::Point>> local = contours;
    for (auto& contour : local)
        for (auto& point : contour) point -= shift;
    cv::Mat coverage(area.size(), CV_8UC1, cv::Scalar(0));
    draw(coverage, local);
    for (int y = 0; y < area.height; ++y) {
        const auto* cover = coverage.ptr<unsigned char>(y);
        auto* row = premultiplied_.ptr<cv::Vec4f>(area.y + y) + area.x;
        for (int x = 0; x < area.width; ++x) {
            if (cover[x] == 0) continue;
            const double a = cover[x] / 255.0 * opacity;
            // Samples the paint at the pixel's centre, back in picture coordinates: fine pixel 20
            // at scale 2 is 10.25.
            const Rgb colour = clamp01(paint((area.x + x + 0.5) / scale_, (area.y + y + 0.5) / scale_));
            cv::Vec4f& dst = row[x];
            // Source-over on premultiplied values: half-opaque red on opaque white gives (1, 0.5,
            // 0.5) with alpha 0.5 + 0.5 = 1.
            const auto keep = static_cast<float>(1 - a);
            dst[0] = static_cast<float>(colour.r * a) + dst[0] * keep;
            dst[1] = static_cast<float>(colour.g * a) + dst[1] * keep;
            dst[2] = static_cast<float>(colour.b * a) + dst[2] * keep;
            dst[3] = static_cast<float>(a) + dst[3] * keep;
        }
    }
}

// Expects four 8-bit channels, because rows are read as Vec4b. The origin may be negative or reach
// past the edge: only the overlap is visited, and source indices are taken relative to the origin.
void StickerCanvas::place(const cv::Mat& picture, cv::Point origin) {
    cv::Mat fine;
    cv::resize(picture, fine, cv::Size(picture.cols * scale_, picture.rows * scale_), 0, 0, cv::INTER_LINEAR);
    const cv::Rect area = cv::Rect(origin.x * scale_, origin.y * scale_, fine.cols, fine.rows) &
                          cv::Rect(0, 0, premultiplied_.cols, premultiplied_.rows);
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto* src = fine.ptr<cv::Vec4b>(y - origin.y * scale_);
        auto* row = premultiplied_.ptr<cv::Vec4f>(y);
        for (int x = area.x; x < area.x + area.width; ++x) {
            const cv::Vec4b& p = src[x - origin.x * scale_];
            const float a = p[3] / 255.0f;
            cv::Vec4f& dst = row[x];
            dst = cv::Vec4f(p[2] / 255.0f * a, p[1] / 255.0f * a, p[0] / 255.0f * a, a) + dst * (1 - a);
        }
    }
}

cv::Mat StickerCanvas::picture() const {
    cv::Mat small;
    // Averaging premultiplied values keeps clear pixels from darkening edges: one opaque red pixel
    // among three clear ones gives red 0.25 and alpha 0.25, which divides back to full red at
    // alpha 64.
    cv::resize(premultiplied_, small, cv::Size(width_, height_), 0, 0, cv::INTER_AREA);
    cv::Mat out(height_, width_, CV_8UC4);
    for (int y = 0; y < height_; ++y) {
        const auto* src = small.ptr<cv::Vec4f>(y);
        auto* dst = out.ptr<cv::Vec4b>(y);
        for (int x = 0; x < width_; ++x) {
            const float a = std::clamp(src[x][3], 0.0f, 1.0f);
            // Undoes the premultiplication; a fully clear pixel has no colour to recover and
            // becomes 0.
            const auto channel = [a](float premultiplied) {
                return cv::saturate_cast<unsigned char>(a > 0 ? premultiplied / a * 255.0f : 0.0f);
            };
            dst[x] = cv::Vec4b(channel(src[x][2]), channel(src[x][1]), channel(src[x][0]),
                               cv::saturate_cast<unsigned char>(a * 255.0f));
        }
    }
    return out;
}

}  // namespace pellix::tools
