#include "platform/filters/DissolveBlendFilter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Parallel.hpp"
#include "platform/filters/ColourFilter.hpp"

namespace pellix::filters {

void DissolveBlendFilter::setMix(float value) { mix_ = acceptedParameter(value, mix_, 0, 1); }

void DissolveBlendFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    const img::Bitmap& a = inputs[0]->pixels();
    const img::Bitmap b = pixelsAtSize(inputs[1], a.width(), a.height());
    img::Bitmap& out = output.writablePixels();
    const int w = static_cast<int>(std::lround(mix_ * 256));
    const int bytes = a.width() * 4;
    core::parallelFor(0, a.height(), std::max(1, 32768 / std::max(1, bytes)), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* p = a.row(y);
            const std::uint8_t* q = b.row(y);
            std::uint8_t* o = out.row(y);
            for (int i = 0; i < bytes; ++i) o[i] = static_cast<std::uint8_t>((p[i] * (256 - w) + q[i] * w + 128) >> 8);
        }
    });
}

}  // namespace pellix::filters
