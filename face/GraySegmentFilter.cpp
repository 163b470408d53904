/*
 * Blends each pixel between its grey and its own colour by a bilinearly sampled mask value. Both
 * inputs are first brought to upright pixels, then `taps` works out once per column and once per
 * row which mask texels to read and how to weigh them. The parallel row loop only reads those
 * tables and the sources, and each task writes its own output rows, so no locking is needed.
 */
#include "face/GraySegmentFilter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "face/UprightPixels.hpp"
#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {

// Where an output column or row falls in the mask: the two mask texels either side and the
// weight of the second, 0 … 256; `inside` false beyond the mask's extent.
struct Tap {
    // Both indices are clamped to the mask, so they can be read even when `inside` is false.
    int first, second, weight;
    bool inside;
};

// Output pixel centres mapped into the scaled mask; `flip` counts mask rows from the bottom.
std::vector<Tap> taps(int outputs, int outputExtent, int maskExtent, double factor, bool flip) {
    std::vector<Tap> all(outputs);
    for (int i = 0; i < outputs; ++i) {
        const double centre = flip ? outputExtent - (i + 0.5) : i + 0.5;  // from the bottom when flipped
        const double at = centre / factor;                                  // in mask units
        Tap& t = all[i];
        t.inside = at >= 0 && at <= maskExtent;
        // Returns to top-down texel indices, with - 0.5 because texel centres lie at halves. With
        // a 200-row picture, a 60-row mask and factor 2, row 199 gives at = 0.25 and texel 59.25:
        // both taps are row 59, weight 64. Row 79 gives at = 60.25, beyond the mask.
        const double texel = (flip ? maskExtent - at : at) - 0.5;
        const double low = std::floor(texel);
        t.first = std::clamp(int(low), 0, maskExtent - 1);
        // At an edge both taps fall on the same texel, which repeats the border instead of reading
        // outside it.
        t.second = std::clamp(int(low) + 1, 0, maskExtent - 1);
        t.weight = int(std::lround((texel - low) * 256));
    }
    return all;
}

}  // namespace

img::ImagePtr GraySegmentFilter::outputImage() const {
    if (!inputImage || !maskImage || !inputImage->pixels() || !maskImage->pixels() ||
        inputImage->pixels()->empty() || maskImage->pixels()->empty())
        return nullptr;
    const img::Bitmap source = uprightPixels(*inputImage);
    const img::Bitmap mask = uprightPixels(*maskImage);
    const int width = source.width(), height = source.height();
    const double factor = double(width) / mask.width();
    const std::vector<Tap> columns = taps(width, width, mask.width(), factor, false);
    const std::vector<Tap> rows = taps(height, height, mask.height(), factor, true);

    img::Bitmap out(width, height);
    core::parallelFor(0, height, 16, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const Tap& ty = rows[y];
            const std::uint8_t* in = source.row(y);
            const std::uint8_t* m0 = mask.row(ty.first);
            const std::uint8_t* m1 = mask.row(ty.second);
            std::uint8_t* o = out.row(y);
            for (int x = 0; x < width; ++x, in += 4, o += 4) {
                const Tap& tx = columns[x];
                // Stays 0 where the mask does not reach, which leaves the pixel fully grey.
                float m = 0;
                if (ty.inside && tx.inside) {
                    const int top = m0[tx.first * 4 + 2] * (256 - tx.weight) + m0[tx.second * 4 + 2] * tx.weight;
                    const int bottom = m1[tx.first * 4 + 2] * (256 - tx.weight) + m1[tx.second * 4 + 2] * tx.weight;
                    // The two weights each sum to 256 and texels go up to 255, so the divisor
                    // brings m into 0 to 1. The largest sum, 255 * 65536, fits an int.
                    m = float(top * (256 - ty.weight) + bottom * ty.weight) / (256.0f * 256.0f * 255.0f);
                }
                const float grey = 0.299f * in[2] + 0.587f * in[1] + 0.114f * in[0];
                // With grey 100, a channel of 200 and m = 0.5 the result is 150.
                for (int c = 0; c < 3; ++c) o[c] = std::uint8_t(std::lround(grey * (1 - m) + in[c] * m));
                o[3] = 255;
            }
        }
    });
    return img::Image::make(std::move(out));
}

}  // namespace pellix
