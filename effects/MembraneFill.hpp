#pragma once
#include <opencv2/core.hpp>

namespace pellix {

// Fills the marked pixels of a colour picture from the pixels around them as a stretched membrane
// would: each filled pixel ends as the mean of its four neighbours, the colours around the marked
// area held fixed. The fill is smooth everywhere, with no seam where the fills from two sides
// meet and no streak carried in from one side (fronts marching in from the edge, as OpenCV's
// inpainting fills, leave both across a wide area).
//
// `colour`: 8-bit BGR; `marked`: 8-bit, non-zero where to fill, of the same size. The picture
// comes back unchanged where nothing is marked, or where everything is (nothing to fill from).
cv::Mat membraneFill(const cv::Mat& colour, const cv::Mat& marked);

}  // namespace pellix
