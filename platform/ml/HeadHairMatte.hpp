#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/ml/FaceScene.hpp"

namespace pellix::ml {

// The longer side of the frame hair is estimated in: GrabCut's cost grows with the pixel count,
// and at this size hair keeps its shape.
inline constexpr int kHairFrameSide = 224;

// The head-hair probability of the scene's frame by colour (CV_32FC1, 0…1). Pixels on the head
// above the forehead that are far from the skin colour, busy like hair (not a plain wall behind
// a bald head), neither green nor blue (leaves, sky) and not the skin's highlights seed the hair; the face, a forehead of skin, the throat, the other faces, transparent pixels and
// everything away from the head are background; the head and the sides where long hair falls may
// be hair; GrabCut decides, and the result is feathered. All zero when too little above the
// forehead looks like hair (a bald head).
core::Result<cv::Mat> headHairMatte(const FaceScene& scene);

}  // namespace pellix::ml
