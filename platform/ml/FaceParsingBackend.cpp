#include <optional>
#include <opencv2/imgproc.hpp>

#include "platform/core/Threads.hpp"
#include "platform/ml/Backends.hpp"
#include "platform/ml/FaceScene.hpp"
#include "platform/ml/HairEvidence.hpp"
#include "platform/ml/LipMasks.hpp"

namespace pellix::ml {
namespace {

// Polygons are drawn at the model's own grid size, so they keep their detail.
constexpr int kParsingFrameSide = 512;
// Head hair is told from the head: a crop that shows less than this much of it above the brows
// (in face heights; the lip crop is cut at the brows) has no head hair to tell.
constexpr float kHeadRoom = 0.2f;

// The own head's hair brought to the parsing frame's size; nothing when it cannot be told.
core::Result<cv::Mat> headHair(const ModelInput& input, const WorkingFrame& parsingFrame, const FaceRegions& face,
                               const SkinHairNetwork* network) {
    const cv::Size size = parsingFrame.colour.size();
    if (face.bounds().y < kHeadRoom * face.faceHeight()) return cv::Mat(cv::Mat::zeros(size, CV_8U));
    const int side = hairFrameSide(network);
    const WorkingFrame frame = side == kParsingFrameSide ? parsingFrame : WorkingFrame::fit(input, side);
    const auto scene = FaceScene::of(frame);
    if (!scene) return cv::Mat(cv::Mat::zeros(size, CV_8U));
    auto hair = hairEvidence(input, *scene, network);
    if (!hair) return core::Error{hair.error()};
    cv::Mat scaled;
    cv::resize(hair->headHair, scaled, size, 0, 0, cv::INTER_LINEAR);
    return cv::Mat(scaled >= 0.5f);
}

// Whether any label of the part is one the caller reads.
bool coversAny(const cv::Mat& part, const ModelInput& input) {
    for (int y = 0; y < part.rows; ++y) {
        const auto* label = part.ptr<std::int32_t>(y);
        for (int x = 0; x < part.cols; ++x)
            if (input.reads(label[x])) return true;
    }
    return false;
}

}  // namespace

core::Result<cv::Mat> FaceParsingBackend::segment(const ModelInput& input) const {
    const WorkingFrame frame = WorkingFrame::fit(input, kParsingFrameSide);
    cv::Mat labels = cv::Mat::zeros(frame.colour.size(), CV_32S);
    const auto face = frame.faces.empty() ? std::nullopt : FaceRegions::of(frame.faces.front(), frame.colour.size());
    if (!face) return labels;

    fillPolygon(labels, face->neck(), cv::Scalar(parsing::neck));
    fillPolygon(labels, face->skin(), cv::Scalar(parsing::skin));

    // Head hair and the lips each take a while of their own: they run side by side. Lips the
    // caller does not read are made only where they would cover a class it reads.
    auto headHairRun =
        core::Alongside([&] { return headHair(input, frame, *face, network_.get()); });
    const bool lipsRead = input.reads(parsing::upperLip) || input.reads(parsing::lowerLip);
    std::optional<LipMasks> lips;
    if (lipsRead) lips = LipMasks::of(frame.colour, frame.alpha, *face);
    auto hair = headHairRun.get();
    if (!hair) return hair;
    labels.setTo(parsing::hair, hair.value());

    fillPolygon(labels, face->brow(0), cv::Scalar(parsing::browA));
    fillPolygon(labels, face->brow(1), cv::Scalar(parsing::browB));
    fillPolygon(labels, face->eye(0), cv::Scalar(parsing::eyeA));
    fillPolygon(labels, face->eye(1), cv::Scalar(parsing::eyeB));
    fillPolygon(labels, face->nose(), cv::Scalar(parsing::nose));
    if (!lips && coversAny(labels(LipMasks::reach(labels.size(), *face)), input))
        lips = LipMasks::of(frame.colour, frame.alpha, *face);
    if (lips) {
        labels.setTo(parsing::upperLip, lips->upper);
        labels.setTo(parsing::lowerLip, lips->lower);
    }
    fillPolygon(labels, face->mouthInterior(), cv::Scalar(parsing::mouthInterior));
    return labels;
}

}  // namespace pellix::ml
