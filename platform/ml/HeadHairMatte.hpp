#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/ml/FaceScene.hpp"

namespace pellix::ml {

// The longer side of the frame hair is estimated in: GrabCut's cost grows with the pixel count,
// and at this size hair keeps its shape.
inline constexpr int kHairFrameSide = 224;

// The head-hair probability of the scene's frame (CV_32FC1, 0…1). Pixels above the forehead
// that are far from the skin colour seed the hair; the face, the throat below it, the frame's
// border away from the head and transparent pixels are background; GrabCut decides the rest,
// and the result is feathered. All zero when nothing above the forehead looks like hair.
core::Result<cv::Mat> headHairMatte(const FaceScene& scene);

}  // namespace pellix::ml
