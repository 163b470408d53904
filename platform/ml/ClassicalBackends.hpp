#pragma once
#include <memory>

#include "platform/ml/ModelContract.hpp"
#include "platform/ml/SegmentationBackend.hpp"

namespace pellix::ml {

// Face parsing from the first face's landmarks: polygons for skin, neck, brows, eyes, nose and
// mouth interior, colour-refined lips, and head hair by GrabCut (kept off the lower face, where a
// beard belongs to the hair matte). Without a face, everything is background.
class ClassicalFaceParsing final : public SegmentationBackend {
public:
    core::Result<cv::Mat> segment(const ModelInput& input) const override;
};

// The hair matte: the larger of the head-hair and the facial-hair probability of the first face.
// Without a face, no hair.
class ClassicalHairMatte final : public SegmentationBackend {
public:
    core::Result<cv::Mat> segment(const ModelInput& input) const override;
};

// Person or background by GrabCut: every face's body box may be person, its face and neck are,
// the picture's border outside the body boxes is not. Without faces GrabCut starts from the
// central 80 % of the picture.
class ClassicalPersonSegmentation final : public SegmentationBackend {
public:
    core::Result<cv::Mat> segment(const ModelInput& input) const override;
};

// The built-in backend of a model.
std::unique_ptr<SegmentationBackend> classicalBackend(OutputMeaning meaning);

}  // namespace pellix::ml
