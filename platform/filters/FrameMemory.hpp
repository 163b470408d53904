#pragma once
#include <opencv2/core.hpp>

namespace pellix::filters {

// Pixels of a new frame (CV_8UC4, not initialised). A chain renders several whole-picture frames
// every run, and fresh memory is paid for page by page on first touch: large frames are mapped
// with huge pages asked for, and the memory of large frames that are gone (up to about 100 MB) is
// kept for the next frames of the same size.
cv::Mat newFrameMatrix(int rows, int cols);

}  // namespace pellix::filters
