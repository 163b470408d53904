#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/ml/FaceHint.hpp"
#include "platform/ml/ModelContract.hpp"
#include "platform/ml/OutputArray.hpp"
#include "platform/ml/PictureMemo.hpp"
#include "platform/ml/SegmentationBackend.hpp"

namespace pellix::ml {

// A segmentation model found by name. It runs the user's ONNX network when the model folder
// holds <name>.onnx with its sidecar <name>.json; else the face-parsing and hair models find hair,
// and the person model people, with the shipped skin and hair network when it is installed; else,
// and whenever the one before fails, the built-in classical backend. Outputs follow the model's contract whichever backend
// made them.
class Model {
public:
    // "faceParsing", "hair_segmentation_mobilenet_512x512" or "DeepLabV3"; any other name is an error.
    static core::Result<std::shared_ptr<Model>> named(const std::string& name);

    const ModelContract& contract() const { return contract_; }
    bool runsNetwork() const { return network_ != nullptr; }
    bool runsSkinHairNetwork() const { return learned_ != nullptr; }
    // Why model files found in the model folder are not used; printed to the console as well.
    const std::optional<std::string>& networkProblem() const { return networkProblem_; }

    // The output for `picture` (premultiplied BGRA; pixels taken out, more than half transparent,
    // are never hair), as if the picture had been stretched to the model's grid. `faces` are in
    // the picture's pixels: the first is the crop's own face, which the face and hair models
    // segment; the others are the other people in the photo, whose hair is not this face's. Runs
    // given the same memo share work they have in common (see PictureMemo). A caller of a label
    // model that reads only some classes names them in `labelsRead` (see ModelInput).
    core::Result<OutputArray> predict(const img::Bitmap& picture, const std::vector<FaceHint>& faces = {},
                                      PictureMemo* memo = nullptr, std::vector<std::int32_t> labelsRead = {}) const;

private:
    Model(const ModelContract& contract, std::unique_ptr<SegmentationBackend> classical);

    const ModelContract& contract_;
    std::unique_ptr<SegmentationBackend> classical_;
    std::unique_ptr<SegmentationBackend> learned_;
    std::unique_ptr<SegmentationBackend> network_;
    std::optional<std::string> networkProblem_;
};

}  // namespace pellix::ml
