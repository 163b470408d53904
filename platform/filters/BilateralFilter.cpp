/*
 * Smooths a picture in two passes, across into a temporary bitmap and then down into the output.
 * Each pass averages nine samples by distance and colour likeness. Taking the directions one after
 * the other costs eighteen samples a pixel instead of eighty-one.
 */
#include "platform/filters/BilateralFilter.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Parallel.hpp"

namespace pellix::filters {
namespace {

// The Gaussian's weights of the neighbours 0 (the pixel itself) to 4 steps away.
constexpr std::array<float, 5> kBilateralWeights{0.18f, 0.15f, 0.12f, 0.09f, 0.05f};

// One pass along rows (dx 1, dy 0) or columns (dx 0, dy 1).
void bilateralPass(const img::Bitmap& in, img::Bitmap& out, int dx, int dy, float factor) {
    const int width = in.width(), height = in.height();
    core::parallelFor(0, height, std::max(1, 4096 / std::max(1, width)), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* centre = in.row(y) + 4 * x;
                float sum[4] = {}, total = 0;
                for (int k = -4; k <= 4; ++k) {
                    // Past the border the edge pixel is repeated.
                    const int sx = std::clamp(x + k * dx, 0, width - 1), sy = std::clamp(y + k * dy, 0, height - 1);
                    const std::uint8_t* p = in.row(sy) + 4 * sx;
                    const float d0 = (p[0] - centre[0]) / 255.0f, d1 = (p[1] - centre[1]) / 255.0f,
                                d2 = (p[2] - centre[2]) / 255.0f;
                    // At factor 8, a difference of 16 in one channel gives about 0.5 and halves
                    // the weight. The cap at 1 keeps weights from going negative.
                    const float distance = std::min(std::sqrt(d0 * d0 + d1 * d1 + d2 * d2) * factor, 1.0f);
                    const float w = kBilateralWeights[std::abs(k)] * (1 - distance);
                    for (int c = 0; c < 4; ++c) sum[c] += p[c] * w;
                    total += w;
                }
                std::uint8_t* o = out.row(y) + 4 * x;
                // The pixel itself has distance 0 and weighs 0.18, so the total is not zero.
                for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>(std::lround(sum[c] / total));
                for (int c = 0; c < 3; ++c) o[c] = std::min(o[c], o[3]);
            }
    });
}

}  // namespace

void BilateralFilter::setDistanceNormalizationFactor(float factor) {
    // Written as a negation because NaN fails every comparison.
    if (!(factor > 0)) return;
    factor_ = factor;
}

void BilateralFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    const img::Bitmap& in = inputs[0]->pixels();
    // A separate bitmap, since a pass still reads neighbours of pixels it has already written.
    img::Bitmap across(in.width(), in.height());
    bilateralPass(in, across, 1, 0, factor_);
    bilateralPass(across, output.writablePixels(), 0, 1, factor_);
}

}  // namespace pellix::filters
