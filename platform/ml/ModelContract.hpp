#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ml/OutputArray.hpp"

namespace pellix::ml {

// What a model's output means.
enum class OutputMeaning {
    faceParts,  // a face-parsing class index 0…18 per pixel
    hairMatte,  // two planes: 1 − p and the hair probability p (head and facial hair)
    person,     // 0 background, 15 person
};

// The fixed face of one named model: its square input grid, which its output maps onto as if the
// input had been stretched to fill it, and the shape and element type of that output.
struct ModelContract {
    std::string name;
    OutputMeaning meaning;
    int side;
    std::vector<std::int64_t> outputShape;
    ElementType outputType;

    // The contract of one of the names the system uses; null for any other name.
    static const ModelContract* named(std::string_view name);
};

// Face-parsing classes the runner emits.
namespace parsing {
inline constexpr std::int32_t background = 0, skin = 1, browA = 2, browB = 3, eyeA = 4, eyeB = 5, nose = 10,
                              mouthInterior = 11, upperLip = 12, lowerLip = 13, neck = 14, hair = 17;
}
inline constexpr std::int32_t personClass = 15;

}  // namespace pellix::ml
