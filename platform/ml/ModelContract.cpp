/*
 * Looks up a model's grid, output shape and element type by exact name in a fixed table.
 */
#include "platform/ml/ModelContract.hpp"

#include <array>

namespace pellix::ml {

const ModelContract* ModelContract::named(std::string_view name) {
    // Static, so the pointer handed out stays valid: Model keeps a reference to the entry.
    static const std::array<ModelContract, 3> contracts = {{
        {"faceParsing", OutputMeaning::faceParts, 512, {1, 512, 512}, ElementType::int32},
        {"hair_segmentation_mobilenet_512x512", OutputMeaning::hairMatte, 512, {1, 2, 512, 512}, ElementType::float32},
        {"DeepLabV3", OutputMeaning::person, 513, {513, 513}, ElementType::int32},
    }};
    for (const auto& contract : contracts)
        if (contract.name == name) return &contract;
    return nullptr;
}

}  // namespace pellix::ml
