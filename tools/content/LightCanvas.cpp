/*
 * Adds soft shapes of coloured light to one floating-point picture and turns the sum into 8-bit
 * pictures. The shape methods express themselves as a weight for an offset from a centre and hand
 * it to splat, which clips and adds; sparkle is put together from the others. Sums may pass 1
 * while drawing, and overlay and thumbnail cap them on the way out without changing the stored
 * light. blur rewrites that light, so it softens just what was added before it.
 */
#include "tools/content/LightCanvas.hpp"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace pellix::tools {

// cv::Mat takes rows before columns, hence height first.
LightCanvas::LightCanvas(int width, int height) : light_(height, width, CV_32FC3, cv::Scalar::all(0)) {}

template <class Weight>
void LightCanvas::splat(double cx, double cy, double reach, Rgb colour, const Weight& weight) {
    // The box is cut to the canvas, so a centre may lie outside it, and a box well outside gives
    // an empty loop. x1 and y1 are exclusive.
    const int x0 = std::max(0, static_cast<int>(cx - reach)), x1 = std::min(light_.cols, static_cast<int>(cx + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - reach)), y1 = std::min(light_.rows, static_cast<int>(cy + reach) + 1);
    for (int y = y0; y < y1; ++y) {
        auto* row = light_.ptr<cv::Vec3f>(y);
        for (int x = x0; x < x1; ++x) {
            // The half measures the offset from the pixel's centre, not its corner.
            const double w = weight(x + 0.5 - cx, y + 0.5 - cy);
            if (w <= 0) continue;
            row[x] += cv::Vec3f(static_cast<float>(colour.r * w), static_cast<float>(colour.g * w),
                                static_cast<float>(colour.b * w));
        }
    }
}

// At three radii the falloff is exp(-9), about 0.0001, so ending the box there leaves no visible
// edge. The radius must not be zero.
void LightCanvas::glow(double cx, double cy, double radius, Rgb colour, double strength) {
    splat(cx, cy, radius * 3, colour, [=](double dx, double dy) {
        return strength * std::exp(-(dx * dx + dy * dy) / (radius * radius));
    });
}

void LightCanvas::disc(double cx, double cy, double radius, Rgb colour, double strength, double softness) {
    splat(cx, cy, radius * (1 + softness) + 1, colour, [=](double dx, double dy) {
        // d is the distance in radii. The edge fades between 1 - softness and 1 + softness, which
        // is why the reach goes beyond the radius, and the rim factor climbs from 0.75 to 1.
        const double d = std::hypot(dx, dy) / radius;
        const double edge = 1 - smoothstep(1 - softness, 1 + softness, d);
        const double rim = 0.75 + 0.25 * smoothstep(0.6, 0.97, d);
        return strength * edge * rim;
    });
}

void LightCanvas::heart(double cx, double cy, double size, Rgb colour, double strength, double softness) {
    // The implicit heart (x² + y² − 1)³ − x² y³ ≤ 0, scaled to `size` across.
    const double scale = size / 2.3;
    splat(cx, cy, size, colour, [=](double dx, double dy) {
        // Rows grow downwards, so y is negated to put the heart's point at the bottom; 0.15 shifts
        // the shape to sit about its centre.
        const double x = dx / scale, y = -dy / scale + 0.15;
        const double q = x * x + y * y - 1;
        const double f = q * q * q - x * x * y * y * y;
        // f is negative inside the heart, so the weight is full there and fades out as f passes
        // from -softness to softness.
        return strength * (1 - smoothstep(-softness, softness, f));
    });
}

void LightCanvas::streak(double cx, double cy, double angle, double length, double thickness, Rgb colour,
                         double strength) {
    const double c = std::cos(angle), s = std::sin(angle);
    splat(cx, cy, length * 2, colour, [=](double dx, double dy) {
        // Turns the offset into distances along and across the streak. The box is sized from the
        // length alone, so the thickness should stay well below it.
        const double along = dx * c + dy * s, across = -dx * s + dy * c;
        return strength * std::exp(-(along * along) / (length * length) - (across * across) / (thickness * thickness));
    });
}

void LightCanvas::sparkle(double cx, double cy, double size, Rgb colour, double strength) {
    streak(cx, cy, 0, size, size * 0.04, colour, strength);
    streak(cx, cy, CV_PI / 2, size, size * 0.04, colour, strength);
    streak(cx, cy, CV_PI / 4, size * 0.45, size * 0.03, colour, strength * 0.5);
    streak(cx, cy, -CV_PI / 4, size * 0.45, size * 0.03, colour, strength * 0.5);
    glow(cx, cy, size * 0.15, colour, strength);
}

void LightCanvas::blur(double sigma) { cv::GaussianBlur(light_, light_, cv::Size(), sigma); }

cv::Mat LightCanvas::overlay() const {
    cv::Mat out(light_.rows, light_.cols, CV_8UC4);
    for (int y = 0; y < light_.rows; ++y) {
        const auto* src = light_.ptr<cv::Vec3f>(y);
        auto* dst = out.ptr<cv::Vec4b>(y);
        for (int x = 0; x < light_.cols; ++x) {
            const float r = std::max(src[x][0], 0.0f), g = std::max(src[x][1], 0.0f), b = std::max(src[x][2], 0.0f);
            // Alpha is the brightest channel and the colour is divided by it, so compositing gives
            // light + photo × (1 - alpha). Light (0.5, 0.25, 0) becomes alpha 128 with red 255 and
            // green 128; (1.6, 0.8, 0.4) is capped to red 255, green 204, blue 102 at full alpha.
            const float a = std::min(1.0f, std::max({r, g, b}));
            const auto channel = [a](float v) {
                return cv::saturate_cast<unsigned char>(a > 0 ? std::min(v, a) / a * 255.0f : 0.0f);
            };
            dst[x] = cv::Vec4b(channel(b), channel(g), channel(r), cv::saturate_cast<unsigned char>(a * 255.0f));
        }
    }
    return out;
}

cv::Mat LightCanvas::thumbnail(int side) const {
    const int square = std::min(light_.cols, light_.rows);
    const cv::Rect centre((light_.cols - square) / 2, (light_.rows - square) / 2, square, square);
    cv::Mat shown(square, square, CV_8UC3);
    for (int y = 0; y < square; ++y) {
        const auto* src = light_.ptr<cv::Vec3f>(centre.y + y) + centre.x;
        auto* dst = shown.ptr<cv::Vec3b>(y);
        const double backdrop = 0.16 - 0.08 * y / square;  // a dim slate, lighter at the top
        for (int x = 0; x < square; ++x) {
            const auto screen = [backdrop](float light) {
                // Screen blend: an unlit pixel keeps the backdrop, at the top 0.16 × 255 or about
                // 41, and light of 1 or more gives 255.
                return cv::saturate_cast<unsigned char>((1 - (1 - backdrop) * (1 - std::min(light, 1.0f))) * 255.0);
            };
            dst[x] = cv::Vec3b(screen(src[x][2]), screen(src[x][1]), screen(src[x][0]));
        }
    }
    cv::Mat thumb;
    cv::resize(shown, thumb, cv::Size(side, side), 0, 0, cv::INTER_AREA);
    return thumb;
}

}  // namespace pellix::tools
