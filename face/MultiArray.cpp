/*
 * Gives typed access to a model array's shared storage and turns it into text, bytes and pictures.
 * A view is a pointer, a shape and strides; transposing and reshaping change only the last two.
 * Single-element access ends in a bounds check in operator[], while the picture loops read through
 * the raw pointer and so check the whole view once beforehand. Pictures go from elements to scaled
 * bytes to a bitmap to an image. An unsuitable shape there gives no result, whereas misuse of a
 * view ends the program.
 */
#include "face/MultiArray.hpp"

#include <algorithm>
#include <charconv>
#include <type_traits>

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {

MultiArrayStoragePtr newStorage(std::vector<std::int64_t> shape, MultiArrayDataType type) {
    auto made = MultiArrayStorage::create(std::move(shape), type);
    if (!made) core::fatal(made.error());
    return std::move(made).value();
}

// An empty shape gives 1 and a zero extent gives 0. Overflow is tested at every step, so huge
// extents ahead of a zero still end the program.
std::int64_t productOf(const std::vector<std::int64_t>& shape) {
    std::int64_t product = 1;
    for (const std::int64_t extent : shape)
        if (__builtin_mul_overflow(product, extent, &product))
            core::fatal("The multi-array's element count does not fit in 64 bits");
    return product;
}

}  // namespace

template <MultiArrayType T>
std::string elementText(T value) {
    if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        std::string text(buffer, end);
        // The shortest form of 1.0 is 1, which gets its .0 here. A point, the e of an exponent or
        // the n in nan and inf marks text that must stay as it is.
        if (text.find_first_of(".en") == std::string::npos) text += ".0";
        return text;
    }
}

template <MultiArrayType T>
MultiArray<T>::MultiArray(std::vector<std::int64_t> shape)
    : MultiArray(newStorage(std::move(shape), MultiArrayTypeTraits<T>::multiArrayDataType)) {}

template <MultiArrayType T>
MultiArray<T>::MultiArray(std::vector<std::int64_t> shape, T initial) : MultiArray(std::move(shape)) {
    std::fill_n(pointer_, array_->count(), initial);
}

template <MultiArrayType T>
MultiArray<T>::MultiArray(MultiArrayStoragePtr array) : array_(std::move(array)) {
    if (!array_) core::fatal("A multi-array view needs storage");
    // The storage hands out an untyped pointer, so this test must come before the cast below.
    if (array_->dataType() != MultiArrayTypeTraits<T>::multiArrayDataType)
        core::fatal("Element type does not match the multi-array's data type " +
                    std::to_string(static_cast<std::int32_t>(array_->dataType())));
    pointer_ = static_cast<T*>(array_->dataPointer());
    strides_ = array_->strides();
    shape_ = array_->shape();
}

// Checks nothing itself: transposed and reshaped test their arguments first. array_ is declared
// before pointer_ and so is already set when pointer_ reads it; the parameter has been moved from
// by then.
template <MultiArrayType T>
MultiArray<T>::MultiArray(MultiArrayStoragePtr array, std::vector<std::int64_t> shape, std::vector<std::int64_t> strides)
    : array_(std::move(array)),
      pointer_(static_cast<T*>(array_->dataPointer())),
      strides_(std::move(strides)),
      shape_(std::move(shape)) {}

template <MultiArrayType T>
std::int64_t MultiArray<T>::count() const {
    return productOf(shape_);
}

template <MultiArrayType T>
T& MultiArray<T>::operator[](std::int64_t index) const {
    if (index < 0 || index >= array_->count())
        core::fatal("Index " + std::to_string(index) + " is outside the multi-array's storage of " +
                    std::to_string(array_->count()) + " elements");
    return pointer_[index];
}

// Sums index × stride. With strides [20, 5, 1], indices (1, 2) give 20 + 10 = 30. Only the final
// offset is checked, against the storage, and not each index against its extent: in shape [3, 4,
// 5], (0, 0, 7) reaches the same element as (0, 1, 2).
template <MultiArrayType T>
T& MultiArray<T>::element(const std::int64_t* indices, std::size_t count) const {
    if (count > shape_.size())
        core::fatal("More indices (" + std::to_string(count) + ") than dimensions (" + std::to_string(shape_.size()) + ")");
    std::int64_t offset = 0;
    for (std::size_t j = 0; j < count; ++j) {
        std::int64_t step = 0;
        if (__builtin_mul_overflow(indices[j], strides_[j], &step) || __builtin_add_overflow(offset, step, &offset))
            core::fatal("The element offset does not fit in 64 bits");
    }
    return (*this)[offset];
}

template <MultiArrayType T>
T& MultiArray<T>::at(const std::vector<std::int64_t>& indices) const {
    return element(indices.data(), indices.size());
}

// Shape [3, 4, 5] with strides [20, 5, 1] and order [1, 2, 0] gives shape [4, 5, 3] with strides
// [5, 1, 20], so the first axis becomes the last without moving an element.
template <MultiArrayType T>
MultiArray<T> MultiArray<T>::transposed(const std::vector<std::int64_t>& order) const {
    const auto n = static_cast<std::int64_t>(shape_.size());
    if (static_cast<std::int64_t>(order.size()) != n)
        core::fatal("Transposition order " + shapeText(order) + " does not have " + std::to_string(n) + " entries");
    std::vector<std::int64_t> shape(order.size()), strides(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] < 0 || order[i] >= n)
            core::fatal("Transposition order " + shapeText(order) + " names an axis outside 0 to " + std::to_string(n - 1));
        shape[i] = shape_[order[i]];
        strides[i] = strides_[order[i]];
    }
    return MultiArray(array_, std::move(shape), std::move(strides));
}

template <MultiArrayType T>
MultiArray<T> MultiArray<T>::reshaped(const std::vector<std::int64_t>& shape) const {
    if (shape.empty()) core::fatal("Cannot reshape a multi-array to an empty shape");
    // Tested before the product, since negative extents can multiply to a valid count: [-2, -3]
    // would pass for 6 elements.
    if (std::any_of(shape.begin(), shape.end(), [](std::int64_t e) { return e < 0; }))
        core::fatal("Cannot reshape a multi-array to " + shapeText(shape) + ": negative extent");
    if (productOf(shape) != count())
        core::fatal("Cannot reshape a multi-array of shape " + shapeText(shape_) + " (" + std::to_string(count()) +
                    " elements) to " + shapeText(shape) + " (" + std::to_string(productOf(shape)) + " elements)");
    return MultiArray(array_, shape, rowMajorStrides(shape));
}

template <MultiArrayType T>
std::string MultiArray<T>::description() const {
    // describe reads the extent of dimension 0 straight away, so an array without dimensions,
    // which holds one element, is written here.
    if (shape_.empty()) return elementText((*this)[0]);
    std::string text;
    std::vector<std::int64_t> indices;
    describe(indices, text);
    return text;
}

// Each call writes one dimension. It adds its own slot to the shared index list, recurses until
// the list is as long as the shape, and removes the slot so that the caller's list is unchanged.
template <MultiArrayType T>
void MultiArray<T>::describe(std::vector<std::int64_t>& indices, std::string& text) const {
    indices.push_back(0);
    const std::size_t d = indices.size() - 1;
    const std::int64_t n = shape_[d];
    text += "[";
    if (indices.size() < shape_.size()) {
        for (std::int64_t i = 0; i < n; ++i) {
            indices[d] = i;
            describe(indices, text);
            if (i != n - 1) text += ",\n" + std::string(d + 1, ' ');
        }
    } else {
        text += " ";
        for (std::int64_t i = 0; i < n; ++i) {
            indices[d] = i;
            text += elementText(at(indices));
            if (i != n - 1) {
                text += ", ";
                // Breaks after elements 11, 22 and so on, but not after the last. The indent of d
                // + 2 spaces matches the d + 1 open brackets and the space after them, so columns
                // start under the first element.
                if (i % 11 == 10) text += "\n " + std::string(d + 1, ' ');
            }
        }
        text += " ";
    }
    text += "]";
    indices.pop_back();
}

// Must run before a loop that reads pointer_ directly, because such reads skip the check in
// operator[]. Strides are never negative, so the furthest offset is the only one to test. A view
// with a zero extent gives -1 and passes, as it has nothing to read.
template <MultiArrayType T>
void MultiArray<T>::requireWithinStorage() const {
    const auto furthest = furthestOffset(shape_, strides_);
    if (!furthest || *furthest >= array_->count())
        core::fatal("The multi-array view of shape " + shapeText(shape_) + " reaches outside its storage");
}

template <MultiArrayType T>
std::uint8_t MultiArray<T>::byteOf(T value, T offset, T scale) const {
    using Traits = MultiArrayTypeTraits<T>;
    // With offset 1 and scale 127.5, the float 0.5 becomes 191.25 and then byte 191, while 2
    // becomes 382.5 and is held at 255. For 32-bit integers the scale is a whole number too.
    const T scaled = Traits::multiply(Traits::add(value, offset), scale);
    return Traits::toUInt8(clamp(scaled, Traits::fromInt64(0), Traits::fromInt64(255)));
}

template <MultiArrayType T>
std::optional<RawBytes> MultiArray<T>::toRawBytesGray(T offset, T scale) const {
    if (shape_.size() != 2) {
        core::log("Expected a multi-array with 2 dimensions, got " + shapeText(shape_));
        return std::nullopt;
    }
    requireWithinStorage();
    const std::int64_t height = shape_[0], width = shape_[1];
    RawBytes result{std::vector<std::uint8_t>(std::size_t(height * width)), width, height, 1};
    // Each row writes only its own width bytes of the result, so ranges of rows need no lock
    // between them.
    core::parallelFor(0, static_cast<int>(height), core::rowGrainFor(width), [&](int y0, int y1) {
        for (std::int64_t y = y0; y < y1; ++y) {
            const T* row = pointer_ + y * strides_[0];
            std::uint8_t* out = result.bytes.data() + y * width;
            for (std::int64_t x = 0; x < width; ++x) out[x] = byteOf(row[x * strides_[1]], offset, scale);
        }
    });
    return result;
}

template <MultiArrayType T>
std::optional<RawBytes> MultiArray<T>::toRawBytesRGBA(T offset, T scale) const {
    if (shape_.size() != 3) {
        core::log("Expected a multi-array with 3 dimensions, got " + shapeText(shape_));
        return std::nullopt;
    }
    if (shape_[0] != 3) {
        core::log("Expected first dimension to have 3 channels, got " + std::to_string(shape_[0]));
        return std::nullopt;
    }
    requireWithinStorage();
    const std::int64_t height = shape_[1], width = shape_[2];
    RawBytes result{std::vector<std::uint8_t>(std::size_t(height * width * 4)), width, height, 3};
    core::parallelFor(0, static_cast<int>(height), core::rowGrainFor(width), [&](int y0, int y1) {
        for (std::int64_t y = y0; y < y1; ++y) {
            std::uint8_t* out = result.bytes.data() + y * width * 4;
            for (std::int64_t x = 0; x < width; ++x, out += 4) {
                // Gathers a pixel from three planes that lie strides_[0] apart. In shape [3, 4, 5]
                // with strides [20, 5, 1], the pixel at y 1, x 2 reads elements 7, 27 and 47 and
                // fills bytes 28 to 31.
                const T* element = pointer_ + y * strides_[1] + x * strides_[2];
                for (int c = 0; c < 3; ++c) out[c] = byteOf(element[c * strides_[0]], offset, scale);
                out[3] = 255;
            }
        }
    });
    return result;
}

template <MultiArrayType T>
std::optional<img::Bitmap> MultiArray<T>::cgImage(T offset, T scale) const {
    std::optional<RawBytes> raw;
    if (shape_.size() == 2) raw = toRawBytesGray(offset, scale);
    else if (shape_.size() == 3) raw = toRawBytesRGBA(offset, scale);
    if (!raw) return std::nullopt;
    return shape_.size() == 2 ? fromByteArrayGray(raw->bytes, raw->width, raw->height)
                              : fromByteArrayRGBA(raw->bytes, raw->width, raw->height);
}

template <MultiArrayType T>
std::optional<img::Bitmap> MultiArray<T>::cgImage(std::int64_t channel, T offset, T scale) const {
    if (shape_.size() != 3) {
        core::log("Expected a multi-array with 3 dimensions, got " + shapeText(shape_));
        return std::nullopt;
    }
    if (channel < 0 || channel >= shape_[0]) {
        core::log("Channel must be between 0 and " + std::to_string(shape_[0] - 1));
        return std::nullopt;
    }
    requireWithinStorage();
    const std::int64_t height = shape_[1], width = shape_[2];
    // The plane is copied into row-major storage of its own, so the call below sees 2 dimensions
    // and takes the grey path. Writing through the const view works because const covers the
    // pointer, not the elements.
    const MultiArray plane({height, width});
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x)
            plane.pointer_[y * width + x] = pointer_[channel * strides_[0] + y * strides_[1] + x * strides_[2]];
    return plane.cgImage(offset, scale);
}

template <MultiArrayType T>
img::ImagePtr MultiArray<T>::image(T offset, T scale) const {
    auto picture = cgImage(offset, scale);
    return picture ? img::Image::make(std::move(*picture)) : nullptr;
}

template <MultiArrayType T>
img::ImagePtr MultiArray<T>::image(std::int64_t channel, T offset, T scale) const {
    auto picture = cgImage(channel, offset, scale);
    return picture ? img::Image::make(std::move(*picture)) : nullptr;
}

// The member definitions are in this source file, so a further element type needs a line here as
// well as the extern one in the header.
template class MultiArray<double>;
template class MultiArray<float>;
template class MultiArray<std::int32_t>;
template std::string elementText<double>(double);
template std::string elementText<float>(float);
template std::string elementText<std::int32_t>(std::int32_t);

}  // namespace pellix
