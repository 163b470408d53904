#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/ml/OutputArray.hpp"

namespace pellix {

// Element types of model arrays: the runner's own codes.
using MultiArrayDataType = ml::ElementType;
using ml::elementSize;

// The storage of one model array: a shape, row-major strides (in elements), an element type and
// the zero-initialised elements it owns. Model outputs arrive in it; views share it.
class MultiArrayStorage {
public:
    // Refused for a negative extent, an unknown type or an element count that does not fit.
    static core::Result<std::shared_ptr<MultiArrayStorage>> create(std::vector<std::int64_t> shape,
                                                                   MultiArrayDataType dataType);

    const std::vector<std::int64_t>& shape() const { return shape_; }
    const std::vector<std::int64_t>& strides() const { return strides_; }
    MultiArrayDataType dataType() const { return dataType_; }
    std::int64_t count() const { return count_; }  // 1 for an empty shape

    void* dataPointer() { return bytes_.get(); }
    const void* dataPointer() const { return bytes_.get(); }

private:
    MultiArrayStorage(std::vector<std::int64_t> shape, std::vector<std::int64_t> strides, MultiArrayDataType dataType,
                      std::int64_t count);

    std::vector<std::int64_t> shape_;
    std::vector<std::int64_t> strides_;
    MultiArrayDataType dataType_;
    std::int64_t count_;
    std::unique_ptr<std::byte[]> bytes_;
};

using MultiArrayStoragePtr = std::shared_ptr<MultiArrayStorage>;

// Row-major strides of a shape: the last is 1, each earlier one the next times the next extent.
// Empty when an extent is negative or a stride does not fit in 64 bits.
std::vector<std::int64_t> rowMajorStrides(const std::vector<std::int64_t>& shape);

// The largest element offset that indices within the extents reach, Σ (extent − 1) × stride:
// −1 when some extent is 0 (no element at all), none when the sum does not fit in 64 bits.
std::optional<std::int64_t> furthestOffset(std::span<const std::int64_t> extents,
                                           std::span<const std::int64_t> strides);

// A shape as text: "[3, 4, 5]".
std::string shapeText(std::span<const std::int64_t> shape);

}  // namespace pellix
