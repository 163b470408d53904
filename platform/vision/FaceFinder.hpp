#pragma once
#include <opencv2/core.hpp>
#include <vector>

#include "platform/core/Geometry.hpp"

namespace pellix::vision {

// Finds frontal faces with dlib's HOG face detector. The search runs on a working copy whose
// long side is near 1000 px (small pictures are enlarged up to twice), so faces from about 8 %
// of the long side upwards are found; the detector's pyramid levels are scanned on all cores.
class FaceFinder {
public:
    static constexpr double workingLongSide = 1000;
    static constexpr double maximumEnlargement = 2;
    // Detections weaker than this are mostly textures such as badges and helmet visors;
    // each would become a phantom face with its own masks, so they are left out.
    static constexpr double minimumConfidence = 0.2;

    // Face boxes in the pixels of `grey` (a CV_8UC1 picture), left to right.
    std::vector<core::Rect2D> find(const cv::Mat& grey) const;
};

}  // namespace pellix::vision
