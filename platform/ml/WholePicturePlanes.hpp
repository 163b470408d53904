#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/ml/FaceHint.hpp"
#include "platform/ml/ModelInput.hpp"
#include "platform/ml/PictureMemo.hpp"
#include "platform/ml/SkinHairNetwork.hpp"

namespace pellix::ml {

// The longer side of the frame the whole-picture planes lie on.
inline constexpr int kWholePictureSide = SkinHairNetwork::kSide;

// The network's planes over a whole picture, on a frame of its shape whose longer side is
// kWholePictureSide. The network runs on the whole picture, and again on a window around every
// group of faces too small for it to see there (it was trained on portraits and misses small
// heads): head, hair and shoulders at a portrait's framing. Each plane is the larger of the runs
// where they overlap.
core::Result<SkinHairPlanes> wholePicturePlanes(const ModelInput& input, const SkinHairNetwork& network);

// The skin probability of a whole picture (CV_32FC1 on the frame above), `faces` its people as the
// person model is told them. From the shipped network (the same runs as the person model's, shared
// through the memo); without it, 1 where the colour lies near some face's cheeks, 0 elsewhere.
// Empty without the network and without faces.
core::Result<cv::Mat> skinProbability(const img::Bitmap& picture, const std::vector<FaceHint>& faces,
                                      PictureMemo* memo);

}  // namespace pellix::ml
