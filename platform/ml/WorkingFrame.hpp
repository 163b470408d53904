#pragma once
#include <opencv2/core.hpp>
#include <vector>

#include "platform/ml/FaceHint.hpp"
#include "platform/ml/ModelInput.hpp"

namespace pellix::ml {

// The input resized with its aspect kept so that its longer side is `side`, the faces mapped
// along. The classical backends work in it, so they behave alike at every input size.
struct WorkingFrame {
    // CV_8UC3 BGR. Transparent pixels take the colour of the nearest opaque pixel: as the black
    // they arrive in, they would teach the colour models that black (dark hair) is background.
    cv::Mat colour;
    cv::Mat alpha;  // CV_8UC1: 255 kept, 0 taken out (ModelInput::alphaAt)
    std::vector<FaceHint> faces;

    static WorkingFrame fit(const ModelInput& input, int side);
};

}  // namespace pellix::ml
