#pragma once
#include "platform/image/Bitmap.hpp"

namespace pellix::filters {

// Blurs BGRA pixels with a Gaussian of standard deviation `sigma` pixels, repeating the edge
// pixels outwards, on all cores. Small blurs convolve with the Gaussian itself; wide ones work on a
// reduced copy of the picture, so that they cost about the same whatever the radius.
// `source` and `destination` have the same size; they may be one.
void gaussianBlur(const img::Bitmap& source, img::Bitmap& destination, double sigma);

}  // namespace pellix::filters
