#pragma once
#include <memory>
#include <vector>

#include "face/MultiArrayStorage.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/ml/FaceHint.hpp"
#include "platform/ml/Model.hpp"

namespace pellix {

// What the person model is given: the picture (premultiplied, any size: the model reads it as if
// stretched onto its 513 × 513 grid) and the people's faces in it, which the built-in backends
// start from.
struct DeepLabV3Input {
    img::Bitmap image;
    std::vector<ml::FaceHint> faces;
};

// The person model's answer: a 513 × 513 map of class labels, 0 background and 15 person.
struct DeepLabV3Output {
    MultiArrayStoragePtr semanticPredictions;
};

// The person segmentation model "DeepLabV3".
class DeepLabV3 {
public:
    // The model as the runner offers it; an error when it cannot be made.
    static core::Result<DeepLabV3> make();

    const std::shared_ptr<ml::Model>& model() const { return model_; }
    // Runs of the same picture given the same memo share the network's work.
    core::Result<DeepLabV3Output> prediction(const DeepLabV3Input& input, ml::PictureMemo* memo = nullptr) const;

private:
    explicit DeepLabV3(std::shared_ptr<ml::Model> model) : model_(std::move(model)) {}
    std::shared_ptr<ml::Model> model_;
};

}  // namespace pellix
