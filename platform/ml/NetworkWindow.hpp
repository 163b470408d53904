#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/ml/ModelInput.hpp"
#include "platform/ml/SkinHairNetwork.hpp"

namespace pellix::ml {

// The network's planes over a window of the input (in the input's pixels), colours of taken-out
// pixels filled in from their neighbours (as black they would pass for hair). Through the input's
// memo when it has one, so that runs over the same picture and window share one.
core::Result<SkinHairPlanes> networkPlanesOver(const ModelInput& input, const cv::Rect& window,
                                               const SkinHairNetwork& network);

// A plane over a window of an input of size `input` laid onto a frame of size `frame` that shows
// the whole input; zero outside the window.
cv::Mat planeOnFrame(const cv::Mat& plane, const cv::Rect& window, cv::Size input, cv::Size frame);

}  // namespace pellix::ml
