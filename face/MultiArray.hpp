#pragma once
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "face/MultiArrayPictures.hpp"
#include "face/MultiArrayStorage.hpp"
#include "face/MultiArrayType.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// A typed n-dimensional view of a model array's storage. Copies, transposed and reshaped views
// share the storage and never copy elements: a write through one is seen through all.
//
// Misuse is a programming error that stops the program: more indices than dimensions, a bad
// transposition order, a reshape to another element count, an element type other than the
// storage's, or an element outside the storage.
template <MultiArrayType T>
class MultiArray {
public:
    // New zeroed storage of that shape.
    explicit MultiArray(std::vector<std::int64_t> shape);
    // New storage of that shape with every element set to `initial`.
    MultiArray(std::vector<std::int64_t> shape, T initial);
    // A view of existing storage, with its shape and strides.
    explicit MultiArray(MultiArrayStoragePtr array);

    const MultiArrayStoragePtr& array() const { return array_; }
    T* pointer() const { return pointer_; }
    const std::vector<std::int64_t>& strides() const { return strides_; }
    const std::vector<std::int64_t>& shape() const { return shape_; }
    std::int64_t count() const;  // 1 for an empty shape

    // Element `index` of the storage, in storage order, whatever the view's strides.
    T& operator[](std::int64_t index) const;
    // The element at two to five indices through the strides; missing trailing indices are 0.
    template <std::integral... Index>
        requires(sizeof...(Index) >= 2 && sizeof...(Index) <= 5)
    T& operator()(Index... indices) const {
        const std::int64_t list[] = {static_cast<std::int64_t>(indices)...};
        return element(list, sizeof...(Index));
    }
    // The element at a list of indices of any length; an empty list is the first element.
    T& at(const std::vector<std::int64_t>& indices) const;

    // Axis i of the view is axis order[i] of this one.
    MultiArray transposed(const std::vector<std::int64_t>& order) const;
    // The same elements read row-major in a new shape; assumes contiguous row-major storage.
    MultiArray reshaped(const std::vector<std::int64_t>& shape) const;
    // Nested brackets, the last dimension's elements 11 a line.
    std::string description() const;

    // Byte of an element: (v + offset) × scale, clamped to 0…255 and cut, in the element type.
    // Grey needs 2 dimensions (rows, columns); RGBA needs 3 with 3 channels first, alpha 255.
    std::optional<RawBytes> toRawBytesGray(T offset, T scale) const;
    std::optional<RawBytes> toRawBytesRGBA(T offset, T scale) const;
    // 2 dimensions give a grey picture, 3 an RGBA one, others none.
    std::optional<img::Bitmap> cgImage(T offset, T scale) const;
    // The grey picture of one plane of a 3-dimensional array.
    std::optional<img::Bitmap> cgImage(std::int64_t channel, T offset, T scale) const;
    img::ImagePtr image(T offset, T scale) const;
    img::ImagePtr image(std::int64_t channel, T offset, T scale) const;

private:
    MultiArray(MultiArrayStoragePtr array, std::vector<std::int64_t> shape, std::vector<std::int64_t> strides);

    T& element(const std::int64_t* indices, std::size_t count) const;
    void requireWithinStorage() const;
    std::uint8_t byteOf(T value, T offset, T scale) const;
    void describe(std::vector<std::int64_t>& indices, std::string& text) const;

    MultiArrayStoragePtr array_;
    T* pointer_;
    std::vector<std::int64_t> strides_;
    std::vector<std::int64_t> shape_;
};

extern template class MultiArray<double>;
extern template class MultiArray<float>;
extern template class MultiArray<std::int32_t>;

// The element's standard decimal text: integers plainly, floats in their shortest exact form
// with ".0" on whole numbers ("1.0", "0.1", "1e+20", "nan").
template <MultiArrayType T>
std::string elementText(T value);

}  // namespace pellix
