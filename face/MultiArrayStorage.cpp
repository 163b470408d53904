/*
 * Allocates the zeroed storage behind model arrays and does the stride arithmetic that views rely
 * on. Creation checks the type, the extents, the byte size and the strides before it allocates,
 * and reports a refusal as an error value. Strides and offsets count elements, not bytes.
 */
#include "face/MultiArrayStorage.hpp"

#include <algorithm>
#include <new>
#include <string>

namespace pellix {
namespace {
// Model arrays are a few megabytes; a request far beyond that is a mistake, not a model output.
constexpr std::int64_t maxBytes = std::int64_t(1) << 31;
}  // namespace

std::vector<std::int64_t> rowMajorStrides(const std::vector<std::int64_t>& shape) {
    std::vector<std::int64_t> strides(shape.size());
    std::int64_t stride = 1;
    // Runs from the last dimension to the first: [3, 4, 5] gives 1, then 5, then 20. A zero extent
    // makes all earlier strides 0.
    for (std::size_t i = shape.size(); i-- > 0;) {
        if (shape[i] < 0) return {};
        strides[i] = stride;
        if (__builtin_mul_overflow(stride, shape[i], &stride)) return {};
    }
    return strides;
}

std::optional<std::int64_t> furthestOffset(std::span<const std::int64_t> extents,
                                           std::span<const std::int64_t> strides) {
    std::int64_t furthest = 0;
    for (std::size_t i = 0; i < extents.size() && i < strides.size(); ++i) {
        // -1 is below every element count, so a view without elements passes a test against the
        // storage's size.
        if (extents[i] <= 0) return -1;
        std::int64_t step = 0;
        if (__builtin_mul_overflow(extents[i] - 1, strides[i], &step) || __builtin_add_overflow(furthest, step, &furthest))
            return std::nullopt;
    }
    // Shape [3, 4, 5] with strides [20, 5, 1] gives 40 + 15 + 4 = 59, the last of 60 elements.
    return furthest;
}

std::string shapeText(std::span<const std::int64_t> shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i) text += (i ? ", " : "") + std::to_string(shape[i]);
    return text + "]";
}

core::Result<std::shared_ptr<MultiArrayStorage>> MultiArrayStorage::create(std::vector<std::int64_t> shape,
                                                                           MultiArrayDataType dataType) {
    const std::size_t size = elementSize(dataType);
    if (size == 0) return core::Error{"Unsupported data type " + std::to_string(static_cast<std::int32_t>(dataType))};
    std::int64_t count = 1;
    for (const std::int64_t extent : shape) {
        if (extent < 0) return core::Error{"Negative extent " + std::to_string(extent) + " in a multi-array shape"};
        if (__builtin_mul_overflow(count, extent, &count))
            return core::Error{"The multi-array's element count does not fit in 64 bits"};
    }
    std::int64_t bytes = 0;
    if (__builtin_mul_overflow(count, static_cast<std::int64_t>(size), &bytes) || bytes > maxBytes)
        return core::Error{"A multi-array of " + std::to_string(count) + " elements is too large"};
    std::vector<std::int64_t> strides = rowMajorStrides(shape);
    // The count alone does not prove that the strides fit: a leading zero extent keeps it at 0,
    // while the strides, built from the other end, can still overflow.
    if (strides.size() != shape.size()) return core::Error{"The multi-array's strides do not fit in 64 bits"};
    std::shared_ptr<MultiArrayStorage> storage(
        new MultiArrayStorage(std::move(shape), std::move(strides), dataType, count));
    // The trailing parentheses zero the elements, and nothrow turns a failed allocation into the
    // error below. An array without elements still gets one byte.
    storage->bytes_.reset(new (std::nothrow) std::byte[static_cast<std::size_t>(std::max<std::int64_t>(bytes, 1))]());
    if (!storage->bytes_) return core::Error{"Out of memory for a multi-array of " + std::to_string(bytes) + " bytes"};
    return storage;
}

MultiArrayStorage::MultiArrayStorage(std::vector<std::int64_t> shape, std::vector<std::int64_t> strides,
                                     MultiArrayDataType dataType, std::int64_t count)
    : shape_(std::move(shape)), strides_(std::move(strides)), dataType_(dataType), count_(count) {}

}  // namespace pellix
