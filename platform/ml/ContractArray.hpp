#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/ml/ModelContract.hpp"
#include "platform/ml/OutputArray.hpp"

namespace pellix::ml {

// Lays a backend's map out as the contract's output array: stretched over the model's grid (class
// indices by nearest neighbour, probabilities linearly), with no hair where the input was
// taken out (`alpha` is ModelInput::alphaAt).
core::Result<OutputArray> contractArray(const cv::Mat& map, const cv::Mat& alpha, const ModelContract& contract);

}  // namespace pellix::ml
