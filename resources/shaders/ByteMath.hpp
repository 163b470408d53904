#pragma once
#include <cstdint>

namespace pellix::shaders {

// v / 255 rounded to the nearest whole number, for v up to 255 × 255: the product of two bytes
// brought back to a byte. Kept in 16 bits so that loops over bytes run eight or more lanes wide.
inline std::uint8_t divideBy255(std::uint16_t v) {
    v = static_cast<std::uint16_t>(v + 128);
    return static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
}

}  // namespace pellix::shaders
