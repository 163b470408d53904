/*
 * Reads an untyped value as a double by trying one number type after another until one fits.
 */
#include "editor/NumberValue.hpp"

namespace pellix {
namespace {

template <class Number>
bool read(const std::any& value, std::optional<double>& out) {
    // The pointer form gives null instead of throwing, and matches the exact type only, so int and
    // long need separate tries.
    const auto* number = std::any_cast<Number>(&value);
    if (number) out = static_cast<double>(*number);
    return number != nullptr;
}

}  // namespace

std::optional<double> numberValue(const std::any& v) {
    std::optional<double> n;
    read<bool>(v, n) || read<int>(v, n) || read<long>(v, n) || read<long long>(v, n) || read<unsigned>(v, n) ||
        read<unsigned long>(v, n) || read<unsigned long long>(v, n) || read<short>(v, n) ||
        read<unsigned short>(v, n) || read<float>(v, n) || read<double>(v, n);
    return n;
}

}  // namespace pellix
