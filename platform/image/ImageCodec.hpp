#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pellix::img {

enum class ImageFormat { png, jpeg, unknown };

ImageFormat sniffFormat(std::span<const std::uint8_t> bytes);
// A reason when the bytes stop before the format's end marker, else nothing.
std::optional<std::string> truncationProblem(std::span<const std::uint8_t> bytes, ImageFormat format);
// The EXIF orientation value (1…8) stored in a JPEG's APP1 or a PNG's eXIf chunk.
std::optional<int> exifOrientation(std::span<const std::uint8_t> bytes, ImageFormat format);

}  // namespace pellix::img
