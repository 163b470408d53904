#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/ml/ModelContract.hpp"
#include "platform/ml/OnnxSidecar.hpp"

namespace pellix::ml {

// The network's input: the picture's colours as given (premultiplied BGRA, so cut-out regions are
// black) stretched to the network's size, normalised and laid out as the sidecar says (CV_32F).
cv::Mat onnxInput(const cv::Mat& premultipliedBGRA, const OnnxSidecar& sidecar);

// The network's output read as the sidecar says, as a map for the model's contract: class indices
// (CV_32SC1; classes the contract does not know become background) or hair probabilities
// (CV_32FC1, clamped to 0…1). The last two dimensions are rows and columns, those before them
// the planes.
core::Result<cv::Mat> onnxOutputMap(const cv::Mat& output, const OnnxSidecar& sidecar, OutputMeaning meaning);

}  // namespace pellix::ml
