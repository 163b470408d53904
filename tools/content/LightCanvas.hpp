#pragma once
#include <opencv2/core.hpp>

#include "tools/content/Colour.hpp"

namespace pellix::tools {

// Light added up on a dark field, for light-effect overlays. The overlay keeps the light as colour
// and its strength as alpha, so laying it over a photo brightens it much like a screen blend.
class LightCanvas {
public:
    LightCanvas(int width, int height);

    void glow(double cx, double cy, double radius, Rgb colour, double strength);
    // A lens-blurred highlight: a flat disc with a brighter rim and a soft edge.
    void disc(double cx, double cy, double radius, Rgb colour, double strength, double softness = 0.08);
    void heart(double cx, double cy, double size, Rgb colour, double strength, double softness = 0.1);
    void streak(double cx, double cy, double angle, double length, double thickness, Rgb colour, double strength);
    // A four-pointed twinkle.
    void sparkle(double cx, double cy, double size, Rgb colour, double strength);
    // Adds light computed for every pixel: light(x, y) → Rgb.
    template <class Light>
    void field(const Light& light) {
        for (int y = 0; y < light_.rows; ++y) {
            auto* row = light_.ptr<cv::Vec3f>(y);
            for (int x = 0; x < light_.cols; ++x) {
                const Rgb c = light(x + 0.5, y + 0.5);
                row[x] += cv::Vec3f(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
            }
        }
    }
    void blur(double sigma);

    int width() const { return light_.cols; }
    int height() const { return light_.rows; }
    cv::Mat overlay() const;                // straight-alpha BGRA, 8 bits
    cv::Mat thumbnail(int side) const;      // over a dark backdrop, the centre square, opaque BGR

private:
    // Adds colour × weight(dx, dy) over the square of the given half size around the centre.
    template <class Weight>
    void splat(double cx, double cy, double reach, Rgb colour, const Weight& weight);

    cv::Mat light_;  // CV_32FC3: r, g, b
};

}  // namespace pellix::tools
