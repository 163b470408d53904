#pragma once
#include <memory>

#include "platform/ml/ModelContract.hpp"
#include "platform/ml/SegmentationBackend.hpp"
#include "platform/ml/SkinHairNetwork.hpp"

namespace pellix::ml {

// Face parsing from the first face's landmarks: polygons for skin, neck, brows, eyes, nose and
// mouth interior, colour-refined lips, and the hair of its own head (kept off the lower face,
// where a beard belongs to the hair matte) found by the network when one is given, else by
// colour; none in a crop that shows nothing of the head above the brows. Without a face,
// everything is background.
class FaceParsingBackend final : public SegmentationBackend {
public:
    explicit FaceParsingBackend(std::shared_ptr<const SkinHairNetwork> network = nullptr)
        : network_(std::move(network)) {}
    core::Result<cv::Mat> segment(const ModelInput& input) const override;

private:
    std::shared_ptr<const SkinHairNetwork> network_;
};

// The hair matte: the larger of the first face's head-hair probability (as face parsing finds
// it) and its facial-hair probability. Without a face, no hair.
class HairMatteBackend final : public SegmentationBackend {
public:
    explicit HairMatteBackend(std::shared_ptr<const SkinHairNetwork> network = nullptr)
        : network_(std::move(network)) {}
    core::Result<cv::Mat> segment(const ModelInput& input) const override;

private:
    std::shared_ptr<const SkinHairNetwork> network_;
};

// Person or background by GrabCut: every face's body box may be person, its face and neck are,
// the picture's border outside the body boxes is not. Without faces GrabCut starts from the
// central 80 % of the picture.
class ClassicalPersonSegmentation final : public SegmentationBackend {
public:
    core::Result<cv::Mat> segment(const ModelInput& input) const override;
};

// Person or background by the network: where skin, clothes or hair is likely (run on the whole
// picture and up close on faces too small for it there), joined to a face when faces are known;
// every face and the neck under it are person.
class LearnedPersonSegmentation final : public SegmentationBackend {
public:
    explicit LearnedPersonSegmentation(std::shared_ptr<const SkinHairNetwork> network) : network_(std::move(network)) {}
    core::Result<cv::Mat> segment(const ModelInput& input) const override;

private:
    std::shared_ptr<const SkinHairNetwork> network_;
};

// The built-in backend of a model, finding hair by colour.
std::unique_ptr<SegmentationBackend> classicalBackend(OutputMeaning meaning);
// The backend of a model that runs the network.
std::unique_ptr<SegmentationBackend> learnedBackend(OutputMeaning meaning,
                                                    std::shared_ptr<const SkinHairNetwork> network);

}  // namespace pellix::ml
