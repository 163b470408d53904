#pragma once
#include <opencv2/core.hpp>

#include "platform/ml/FaceRegions.hpp"

namespace pellix::ml {

// The upper and lower lip of a face (CV_8UC1, 255 on the lip), from the landmark polygons refined
// by colour: GrabCut in a band around the lips, the polygons' cores sure lip, the mouth interior
// and everything beyond the band sure not. Pixels it adds go to the nearer lip. When the refined
// lips, or one of them, stray far from the polygons (lips of skin colour, a poor fit) the
// polygons stand.
struct LipMasks {
    cv::Mat upper, lower;

    static LipMasks of(const cv::Mat& colour, const cv::Mat& alpha, const FaceRegions& face);
    // The part of a picture of `size` outside which the face's lips never lie.
    static cv::Rect reach(cv::Size size, const FaceRegions& face);
};

}  // namespace pellix::ml
