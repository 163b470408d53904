#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"

namespace pellix::ml {

// cv::grabCut made repeatable and safe to call: its k-means starts from a fixed random state, it
// runs only when the seeds hold enough samples of each side and the picture is not flat (else
// the seeds decide), and OpenCV's exceptions become errors. `seeds` holds cv::GC_BGD, GC_FGD,
// GC_PR_BGD or GC_PR_FGD per pixel of `colour` (BGR). The result is 255 where the pixel ends up
// foreground, else 0 (CV_8UC1).
core::Result<cv::Mat> grabCut(const cv::Mat& colour, cv::Mat seeds, int iterations);

}  // namespace pellix::ml
