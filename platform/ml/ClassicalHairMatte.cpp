/*
 * Builds one hair map by keeping, at each pixel, the larger of the head hair and facial hair
 * mattes, both made from the same face scene; without a usable face it returns zeros, not an
 * error.
 */
#include "platform/ml/ClassicalBackends.hpp"
#include "platform/ml/FaceScene.hpp"
#include "platform/ml/FacialHairMatte.hpp"
#include "platform/ml/HeadHairMatte.hpp"
#include "platform/ml/PictureMemo.hpp"

namespace pellix::ml {

core::Result<cv::Mat> ClassicalHairMatte::segment(const ModelInput& input) const {
    const WorkingFrame frame = WorkingFrame::fit(input, kHairFrameSide);
    const auto scene = FaceScene::of(frame);
    if (!scene) return cv::Mat(cv::Mat::zeros(frame.alpha.size(), CV_32F));
    auto head = headHairMatte(*scene, input.memo);
    if (!head) return head;
    return cv::Mat(cv::max(*head, facialHairMatte(*scene)));
}

}  // namespace pellix::ml
