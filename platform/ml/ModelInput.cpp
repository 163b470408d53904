/*
 * Checks a picture and its face hints and packs them for the backends, which can then ask which
 * labels are wanted and which pixels are kept. Model::predict builds the input with from, then
 * adds the memo and the labels read.
 */
#include "platform/ml/ModelInput.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace pellix::ml {
namespace {

// Points further out than this cannot belong to a face in or near any picture.
constexpr double kFarthestPoint = 1e6;

bool usable(const FaceHint& face) {
    // One bad landmark refuses the face, and with it the whole input.
    for (const core::Point2D& p : face.landmarks68)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kFarthestPoint ||
            std::abs(p.y) > kFarthestPoint)
            return false;
    return true;
}

}  // namespace

core::Result<ModelInput> ModelInput::from(const img::Bitmap& picture, std::vector<FaceHint> faces) {
    if (picture.empty()) return core::Error{"the picture is empty"};
    for (const FaceHint& face : faces)
        if (!usable(face))
            return core::Error{"a face hint has points that are not finite or lie far outside the picture"};
    return ModelInput{picture.mat(), std::move(faces), nullptr, {}};
}

bool ModelInput::reads(std::int32_t label) const {
    return labelsRead.empty() || std::find(labelsRead.begin(), labelsRead.end(), label) != labelsRead.end();
}

cv::Mat ModelInput::alphaAt(cv::Size size) const {
    cv::Mat sampled, alpha;
    // Nearest sampling takes the opacity of one real pixel; blending would invent values between
    // kept and taken-out ones.
    cv::resize(premultiplied, sampled, size, 0, 0, cv::INTER_NEAREST);
    cv::extractChannel(sampled, alpha, 3);
    // The comparison yields a 255/0 mask: an alpha of 128 is kept, 127 is not.
    return alpha >= 128;
}

}  // namespace pellix::ml
