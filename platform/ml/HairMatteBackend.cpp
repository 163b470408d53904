/*
 * Finds head hair and facial hair on one working frame and joins them into a single matte of 0…1.
 */
#include "platform/ml/Backends.hpp"
#include "platform/ml/FaceScene.hpp"
#include "platform/ml/FacialHairMatte.hpp"
#include "platform/ml/HairEvidence.hpp"

namespace pellix::ml {

core::Result<cv::Mat> HairMatteBackend::segment(const ModelInput& input) const {
    const WorkingFrame frame = WorkingFrame::fit(input, hairFrameSide(network_.get()));
    const auto scene = FaceScene::of(frame);
    if (!scene) return cv::Mat(cv::Mat::zeros(frame.alpha.size(), CV_32F));
    auto hair = hairEvidence(input, *scene, network_.get());
    if (!hair) return core::Error{hair.error()};
    // headHair is cleared of beard inside the lower face, so the per-pixel maximum lets the facial
    // matte fill it.
    return cv::Mat(cv::max(hair->headHair, facialHairMatte(*scene, hair->skin)));
}

}  // namespace pellix::ml
