#pragma once
#include <opencv2/core.hpp>

namespace pellix::ml {

// Local root-mean-square of the Laplacian of a lightness plane (CV_32FC1) over a square window:
// hair is busy, skin and plain walls are smooth.
cv::Mat localTexture(const cv::Mat& lightness, int window);

// The local mean, over a square window, of a lightness plane's (CV_32FC1) fine grain: its
// difference from itself blurred by about a pixel. Stubble and pores show in it; shading and the
// soft edges of shadows hardly do.
cv::Mat fineGrain(const cv::Mat& lightness, int window);

// The median of a CV_32FC1 plane over a mask's pixels; `none` without any.
float medianOver(const cv::Mat& values, const cv::Mat& mask, float none);

}  // namespace pellix::ml
