#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/ml/FaceScene.hpp"

namespace pellix::ml {

// The head-hair probability of the scene's frame by colour (CV_32FC1, 0…1). Pixels on the head
// above the forehead that are far from the skin colour, busy like hair (not a plain wall behind a
// bald head), neither green nor blue (leaves, sky) and not the skin's highlights seed the hair.
// The face, a forehead of skin, the throat, the other faces, pixels taken out and everything away
// from the head are background; the head and the sides where long hair falls may be hair;
// GrabCut decides, and the result is feathered. All zero when too little above the forehead
// looks like hair (a bald head).
core::Result<cv::Mat> headHairMatte(const FaceScene& scene);

}  // namespace pellix::ml
