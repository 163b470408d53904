/*
 * Wraps a named segmentation model: make loads it, and prediction runs it and hands back the
 * labels in storage of their own, passing on the error of whichever step fails.
 */
#include "face/DeepLabV3.hpp"

#include <cstring>

namespace pellix {

core::Result<DeepLabV3> DeepLabV3::make() {
    auto model = ml::Model::named("DeepLabV3");
    if (!model) return core::Error{model.error()};
    return DeepLabV3(std::move(model).value());
}

core::Result<DeepLabV3Output> DeepLabV3::prediction(const DeepLabV3Input& input, ml::PictureMemo* memo) const {
    auto output = model_->predict(input.image, input.faces, memo);
    if (!output) return core::Error{output.error()};
    auto storage = MultiArrayStorage::create(output->shape(), output->type());
    if (!storage) return core::Error{storage.error()};
    // The storage was created with the output's own shape and type, so the bytes are copied
    // without conversion.
    std::memcpy((*storage)->dataPointer(), output->data(), output->byteCount());
    return DeepLabV3Output{*storage};
}

}  // namespace pellix
