#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/image/Bitmap.hpp"

namespace pellix {

// Bytes converted from a model array: one byte a pixel when grey, four (R, G, B, A) otherwise.
// `channels` counts the array's channels that went in: 1 for grey, 3 or 4 for RGBA bytes.
struct RawBytes {
    std::vector<std::uint8_t> bytes;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t channels = 1;
};

// A grey picture of width × height bytes, rows top first. None for a size without pixels or a
// list shorter than the picture.
std::optional<img::Bitmap> fromByteArrayGray(std::span<const std::uint8_t> bytes, std::int64_t width,
                                             std::int64_t height);
// A picture of premultiplied R, G, B, A bytes, rows top first. A colour byte above its alpha is
// not premultiplied colour; it is held at the alpha. None as for grey.
std::optional<img::Bitmap> fromByteArrayRGBA(std::span<const std::uint8_t> bytes, std::int64_t width,
                                             std::int64_t height);
// The picture's pixels as premultiplied R, G, B, A bytes, rows top first.
std::vector<std::uint8_t> toByteArrayRGBA(const img::Bitmap& picture);

}  // namespace pellix
