#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/ml/ModelInput.hpp"

namespace pellix::ml {

// One way of computing a model's output. It answers with a map of any size that covers the whole
// input: class indices (CV_32SC1) for label models, hair probabilities 0…1 (CV_32FC1) for the
// hair matte. The runner scales it to the model's grid.
class SegmentationBackend {
public:
    virtual ~SegmentationBackend() = default;
    virtual core::Result<cv::Mat> segment(const ModelInput& input) const = 0;
};

}  // namespace pellix::ml
