#pragma once
#include <opencv2/core.hpp>
#include <optional>

#include "platform/ml/FaceRegions.hpp"
#include "platform/ml/SkinColourModel.hpp"
#include "platform/ml/WorkingFrame.hpp"

namespace pellix::ml {

// The first face of a working frame with what the hair estimators share: its regions, the
// frame in Lab and every pixel's distance from the face's skin colour.
struct FaceScene {
    const WorkingFrame& frame;
    FaceRegions face;
    SkinColourModel skin;
    cv::Mat lab;           // CV_32FC3
    cv::Mat skinDistance;  // CV_32FC1, ΔE from the skin colour

    // None without a face, or when too little of its skin is visible to learn its colour.
    static std::optional<FaceScene> of(const WorkingFrame& frame);
};

}  // namespace pellix::ml
