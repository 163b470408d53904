#pragma once
#include <opencv2/core.hpp>
#include <optional>

#include "platform/ml/FaceRegions.hpp"
#include "platform/ml/SkinColourModel.hpp"
#include "platform/ml/WorkingFrame.hpp"

namespace pellix::ml {

// The first face of a working frame with what the hair estimators share: its regions, the
// frame in Lab and every pixel's distance from the face's skin colour: the nearer of the cheeks'
// and, when it is skin, the forehead's (which often lies in another light).
struct FaceScene {
    const WorkingFrame& frame;
    FaceRegions face;
    SkinColourModel skin;  // of the cheeks
    // CV_32FC3, CV_32FC1: ΔE from the skin colour. Both only over the face and the head above it;
    // elsewhere Lab is 0 and the distance very large.
    cv::Mat lab;
    cv::Mat skinDistance;

    // None without a face, or when too little of its skin is visible to learn its colour.
    static std::optional<FaceScene> of(const WorkingFrame& frame);
};

}  // namespace pellix::ml
