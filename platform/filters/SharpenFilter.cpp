#include "platform/filters/SharpenFilter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Parallel.hpp"
#include "platform/filters/ColourFilter.hpp"

namespace pellix::filters {
namespace {

// centre × (1 + 4s) − s × (left + right + up + down) per byte, in 1/256 steps; colour never above
// the pixel's own alpha (premultiplied), alpha kept.
void sharpenRow(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down, std::uint8_t* out,
                int width, int k) {
    const int centre = 256 + 4 * k;
    const int last = width - 1;
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* left = row + 4 * std::max(x - 1, 0);
        const std::uint8_t* right = row + 4 * std::min(x + 1, last);
        const std::uint8_t* c = row + 4 * x;
        const int alpha = c[3];
        for (int ch = 0; ch < 3; ++ch) {
            const int edges = left[ch] + right[ch] + up[4 * x + ch] + down[4 * x + ch];
            const int v = (c[ch] * centre - k * edges + 128) >> 8;
            out[4 * x + ch] = static_cast<std::uint8_t>(std::clamp(v, 0, alpha));
        }
        out[4 * x + 3] = static_cast<std::uint8_t>(alpha);
    }
}

}  // namespace

void SharpenFilter::setSharpness(float value) { sharpness_ = acceptedParameter(value, sharpness_, -4, 4); }

FramebufferPtr SharpenFilter::render(const std::vector<FramebufferPtr>& inputs) {
    if (std::lround(sharpness_ * 256) == 0) return inputs[0];
    return Filter::render(inputs);
}

void SharpenFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    const img::Bitmap& in = inputs[0]->pixels();
    img::Bitmap& out = output.writablePixels();
    const int width = in.width(), height = in.height();
    const int k = static_cast<int>(std::lround(sharpness_ * 256));
    core::parallelFor(0, height, std::max(1, 8192 / std::max(1, width)), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            sharpenRow(in.row(std::max(y - 1, 0)), in.row(y), in.row(std::min(y + 1, height - 1)), out.row(y), width, k);
    });
}

}  // namespace pellix::filters
