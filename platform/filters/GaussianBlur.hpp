#pragma once
#include <opencv2/core.hpp>

#include "platform/image/Bitmap.hpp"

namespace pellix::filters {

// Blurs BGRA pixels with a Gaussian of standard deviation `sigma` pixels, repeating the edge
// pixels outwards, on all cores. Small blurs convolve with the Gaussian itself; wide ones work on a
// reduced copy of the picture, so that they cost about the same whatever the radius.
// `source` and `destination` have the same size; they may be one.
void gaussianBlur(const img::Bitmap& source, img::Bitmap& destination, double sigma);

// The blur of a grey picture (CV_8UC1) exactly as `gaussianBlur` gives each colour channel of the
// opaque picture with that grey in every channel: a quarter of the work where the Gaussian itself
// is used. `destination` may be `source`.
void gaussianBlurGrey(const cv::Mat& source, cv::Mat& destination, double sigma);

}  // namespace pellix::filters
