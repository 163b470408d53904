#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Parallel.hpp"
#include "tools/content/Colour.hpp"

namespace pellix::tools {

// Colour lookup pictures in the common 512 × 512 layout: 64 levels per channel, blue picks one of
// 8 × 8 tiles (row-major), red runs along a tile's x and green along its y.
inline constexpr int lutSide = 512;
inline constexpr int lutLevels = 64;
inline constexpr int lutTilesPerRow = 8;

// The lookup picture (BGR, 8 bits) of a colour mapping: mapping(Rgb) → Rgb.
template <class Mapping>
cv::Mat makeLut(const Mapping& mapping) {
    cv::Mat lut(lutSide, lutSide, CV_8UC3);
    const auto byte = [](double v) { return static_cast<unsigned char>(clamp01(v) * 255 + 0.5); };
    core::parallelFor(0, lutSide, 16, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* row = lut.ptr<unsigned char>(y);
            const int green = y % lutLevels;
            for (int x = 0; x < lutSide; ++x) {
                const int blue = (y / lutLevels) * lutTilesPerRow + x / lutLevels;
                const int red = x % lutLevels;
                const Rgb out = mapping(Rgb{red / 63.0, green / 63.0, blue / 63.0});
                row[3 * x + 0] = byte(out.b);
                row[3 * x + 1] = byte(out.g);
                row[3 * x + 2] = byte(out.r);
            }
        }
    });
    return lut;
}

}  // namespace pellix::tools
