/*
 * Builds zero-filled arrays whose element type is chosen at run time. Creation checks the shape,
 * derives the strides and picks the vector that holds the elements; the type, count and data
 * pointer are later read from that vector, so no separate tag can disagree with it.
 */
#include "platform/ml/OutputArray.hpp"

#include <limits>
#include <string>

namespace pellix::ml {

std::size_t elementSize(ElementType type) {
    return type == ElementType::float64 ? sizeof(double) : sizeof(std::int32_t);
}

core::Result<OutputArray> OutputArray::create(std::vector<std::int64_t> shape, ElementType type) {
    if (shape.empty()) return core::Error{"an output array needs at least one dimension"};
    // Bounded so that count × element size fits in memory sizes and in the 64-bit strides.
    const std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    std::int64_t count = 1;
    for (std::int64_t extent : shape) {
        if (extent < 1) return core::Error{"output array extent out of range: " + std::to_string(extent)};
        // Dividing the limit avoids overflow in the product: for {65536, 32768}, 2147483647 /
        // 65536 is 32767, so the second extent is refused before multiplying.
        if (extent > limit / count) return core::Error{"output array too large"};
        count *= extent;
    }
    std::vector<std::int64_t> strides(shape.size(), 1);
    // Filled from the last dimension backwards: {2, 3, 4} gives {12, 4, 1}. The shape is known not
    // to be empty, so size() − 1 cannot wrap.
    for (std::size_t i = shape.size() - 1; i > 0; --i) strides[i - 1] = strides[i] * shape[i];

    const auto n = static_cast<std::size_t>(count);
    Elements elements;
    switch (type) {
        case ElementType::int32:
            elements = std::vector<std::int32_t>(n);
            break;
        case ElementType::float32:
            elements = std::vector<float>(n);
            break;
        case ElementType::float64:
            elements = std::vector<double>(n);
            break;
        // The enum can carry any 32-bit code, so one cast from an unknown number ends here as an
        // error.
        default:
            return core::Error{"unknown element type " + std::to_string(static_cast<std::int32_t>(type))};
    }
    return OutputArray(std::move(shape), std::move(strides), std::move(elements));
}

OutputArray::OutputArray(std::vector<std::int64_t> shape, std::vector<std::int64_t> strides, Elements elements)
    : shape_(std::move(shape)), strides_(std::move(strides)), elements_(std::move(elements)) {}

ElementType OutputArray::type() const {
    // The order must match the alternatives of Elements; changing one without the other would
    // report the wrong type and byte count.
    static constexpr ElementType byIndex[] = {ElementType::int32, ElementType::float32, ElementType::float64};
    return byIndex[elements_.index()];
}

std::int64_t OutputArray::count() const {
    return std::visit([](const auto& v) { return static_cast<std::int64_t>(v.size()); }, elements_);
}

void* OutputArray::data() {
    return std::visit([](auto& v) -> void* { return v.data(); }, elements_);
}

const void* OutputArray::data() const {
    return std::visit([](const auto& v) -> const void* { return v.data(); }, elements_);
}

}  // namespace pellix::ml
