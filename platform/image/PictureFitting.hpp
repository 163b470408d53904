#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <opencv2/core/mat.hpp>

#include "platform/core/Geometry.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"

namespace pellix::img {

// The longest side, in points, that a picked photo keeps.
inline constexpr double kPickedPictureLongestSide = 2048;

// How a picked photo is fitted into a longest side S: a size whose longer side is at most S stays
// as it is. Otherwise, with C = floor(S × height ÷ width), a tall size becomes floor(S × S ÷ C) × S
// and any other S × C; a side never drops below one point.
core::Size2D fittingSize(core::Size2D size, double longestSide);

// Pixels at another size: a whole-number box average first (the fast path of area scaling), then
// bilinear for the factor below 2 that remains, which each output pixel's 2 × 2 neighbours cover.
// A fractional area scaling of a 12-megapixel photo costs as much as decoding it.
cv::Mat scaledTo(const cv::Mat& pixels, cv::Size size);

// A picture file as a picked photo, its pixels always upright at scale 1: at its own size when it
// fits into the longest side, else redrawn at its fitting size. A large file is read at reduced size as it is decoded,
// so memory follows the fitted picture, not the file's.
core::Result<ImagePtr> loadFitting(const std::filesystem::path& path, double longestSide);
// The same for a file whose header may state any size: the JPEG decoder's own memory is held to
// `decoderMemory` bytes too (a progressive picture keeps every coefficient of the whole picture,
// whatever size it is read at), and a picture that would need more is refused.
core::Result<ImagePtr> loadFittingWithin(const std::filesystem::path& path, double longestSide,
                                         std::size_t decoderMemory);

// Why picture bytes were not read: they hold no whole picture, or reading it would take more
// memory than it may (a size beyond the picture limits, more than the decoder's memory, or memory
// the system refused).
enum class PictureReadFailure { damaged, tooLarge };

// A picture's bytes in memory (a download, named `name` in errors) read as `loadFittingWithin`
// reads a file: a larger picture is reduced as it is decoded, so memory follows the longest side,
// not what the header states. Memory refused while it is read is an error too, never an exception;
// `failure`, when given, hears why an error came.
core::Result<ImagePtr> decodeFittingWithin(std::span<const std::uint8_t> bytes, const std::string& name,
                                           double longestSide, std::size_t decoderMemory,
                                           PictureReadFailure* failure = nullptr);

}  // namespace pellix::img
