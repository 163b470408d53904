#pragma once
#include <cstdint>
#include <span>

#include <opencv2/core/mat.hpp>

#include "platform/core/Result.hpp"

namespace pellix::img {

// Decodes JPEG bytes to 8-bit BGR pixels (or opaque BGRA ones with `withAlpha`, which the decoder
// writes directly: no pass over the picture to add the alpha), optionally scaled down by the
// decoder itself (1, 2, 4 or 8).
// Unlike a decoder that fills what is missing with grey, compressed data that ends before the
// picture does (a cut file, or a header claiming more pixels than the data holds) is an error.
core::Result<cv::Mat> decodeJpeg(std::span<const std::uint8_t> bytes, int scaleDenominator = 1, bool withAlpha = false);

}  // namespace pellix::img
