#pragma once
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>

#include "face/MultiArrayStorage.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

// What an element type of a model array provides: its type code, the four arithmetic operations,
// construction from a 64-bit integer and its value as a byte.
template <class T>
struct MultiArrayTypeTraits;

// Floats follow IEEE arithmetic. Their byte is the value with its fraction cut; values outside
// the byte range saturate and a NaN gives 0.
template <std::floating_point T>
struct FloatingMultiArrayTypeTraits {
    static T add(T a, T b) { return a + b; }
    static T subtract(T a, T b) { return a - b; }
    static T multiply(T a, T b) { return a * b; }
    static T divide(T a, T b) { return a / b; }
    static T fromInt64(std::int64_t v) { return static_cast<T>(v); }
    static std::uint8_t toUInt8(T v) {
        if (!(v > 0)) return 0;
        return v >= 255 ? 255 : static_cast<std::uint8_t>(v);
    }
};

template <>
struct MultiArrayTypeTraits<double> : FloatingMultiArrayTypeTraits<double> {
    static constexpr MultiArrayDataType multiArrayDataType = MultiArrayDataType::float64;
};

template <>
struct MultiArrayTypeTraits<float> : FloatingMultiArrayTypeTraits<float> {
    static constexpr MultiArrayDataType multiArrayDataType = MultiArrayDataType::float32;
};

// Two's complement arithmetic in which overflow, division by zero and construction from a value
// outside the 32-bit range are programming errors that stop the program.
template <>
struct MultiArrayTypeTraits<std::int32_t> {
    static constexpr MultiArrayDataType multiArrayDataType = MultiArrayDataType::int32;

    static std::int32_t add(std::int32_t a, std::int32_t b) {
        std::int32_t r;
        if (__builtin_add_overflow(a, b, &r)) overflow();
        return r;
    }
    static std::int32_t subtract(std::int32_t a, std::int32_t b) {
        std::int32_t r;
        if (__builtin_sub_overflow(a, b, &r)) overflow();
        return r;
    }
    static std::int32_t multiply(std::int32_t a, std::int32_t b) {
        std::int32_t r;
        if (__builtin_mul_overflow(a, b, &r)) overflow();
        return r;
    }
    static std::int32_t divide(std::int32_t a, std::int32_t b) {
        if (b == 0) core::fatal("Division by zero in 32-bit integer arithmetic");
        if (a == std::numeric_limits<std::int32_t>::min() && b == -1) overflow();
        return a / b;
    }
    static std::int32_t fromInt64(std::int64_t v) {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            core::fatal("Integer " + std::to_string(v) + " does not fit in 32 bits");
        return static_cast<std::int32_t>(v);
    }
    static std::uint8_t toUInt8(std::int32_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

private:
    [[noreturn]] static void overflow() { core::fatal("Arithmetic overflow in 32-bit integer arithmetic"); }
};

template <class T>
concept MultiArrayType = std::totally_ordered<T> && requires(T a, std::int64_t i) {
    { MultiArrayTypeTraits<T>::multiArrayDataType } -> std::convertible_to<MultiArrayDataType>;
    { MultiArrayTypeTraits<T>::add(a, a) } -> std::same_as<T>;
    { MultiArrayTypeTraits<T>::subtract(a, a) } -> std::same_as<T>;
    { MultiArrayTypeTraits<T>::multiply(a, a) } -> std::same_as<T>;
    { MultiArrayTypeTraits<T>::divide(a, a) } -> std::same_as<T>;
    { MultiArrayTypeTraits<T>::fromInt64(i) } -> std::same_as<T>;
    { MultiArrayTypeTraits<T>::toUInt8(a) } -> std::same_as<std::uint8_t>;
};

// The value held within [min, max]; a value that compares neither way (NaN) passes through.
template <class T>
T clamp(T value, T min, T max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

}  // namespace pellix
