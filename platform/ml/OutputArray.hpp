#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "platform/core/Result.hpp"

namespace pellix::ml {

// Element types of a model output; the raw values are the type codes model arrays report.
enum class ElementType : std::int32_t {
    float64 = 65600,  // 0x10040
    float32 = 65568,  // 0x10020
    int32 = 131104,   // 0x20020
};

std::size_t elementSize(ElementType type);

// One model output: a shape, row-major strides in elements, an element type and the elements,
// which it owns. Zero-initialised at creation.
class OutputArray {
public:
    // Refused for an empty shape, an extent below 1 or more elements than memory can address.
    static core::Result<OutputArray> create(std::vector<std::int64_t> shape, ElementType type);

    const std::vector<std::int64_t>& shape() const { return shape_; }
    const std::vector<std::int64_t>& strides() const { return strides_; }
    ElementType type() const;
    std::int64_t count() const;

    void* data();
    const void* data() const;
    std::size_t byteCount() const { return static_cast<std::size_t>(count()) * elementSize(type()); }

    // The elements as T; empty when T is not the element type.
    template <class T>
    std::span<T> elements() {
        auto* v = std::get_if<std::vector<T>>(&elements_);
        return v ? std::span<T>(*v) : std::span<T>();
    }
    template <class T>
    std::span<const T> elements() const {
        const auto* v = std::get_if<std::vector<T>>(&elements_);
        return v ? std::span<const T>(*v) : std::span<const T>();
    }

private:
    using Elements = std::variant<std::vector<std::int32_t>, std::vector<float>, std::vector<double>>;
    OutputArray(std::vector<std::int64_t> shape, std::vector<std::int64_t> strides, Elements elements);

    std::vector<std::int64_t> shape_;
    std::vector<std::int64_t> strides_;
    Elements elements_;
};

}  // namespace pellix::ml
