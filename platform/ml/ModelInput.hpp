#pragma once
#include <opencv2/core.hpp>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/ml/FaceHint.hpp"

namespace pellix::ml {

// A picture handed to a model, in the forms the backends read.
struct ModelInput {
    cv::Mat premultiplied;  // CV_8UC4 BGRA as given (shares the caller's pixels)
    cv::Mat colour;         // CV_8UC3 BGR with straight colours; transparent pixels are black
    cv::Mat alpha;          // CV_8UC1
    std::vector<FaceHint> faces;

    // Refused for an empty picture and for face points that are not finite or absurdly far away.
    static core::Result<ModelInput> from(const img::Bitmap& picture, std::vector<FaceHint> faces);
};

}  // namespace pellix::ml
