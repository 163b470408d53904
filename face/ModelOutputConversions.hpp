#pragma once
#include <cstdint>
#include <optional>

#include "face/MultiArrayPictures.hpp"
#include "face/MultiArrayStorage.hpp"
#include "face/MultiArrayType.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// Which dimensions of a model array hold the channels, the rows and the columns.
struct Axes {
    std::int64_t channel = 0;
    std::int64_t height = 1;
    std::int64_t width = 2;
};

// A model array straight to bytes: the byte of an element v is (v − min) × 255 / (max − min),
// clamped to 0…255 with the fraction cut, every step in the element type. With an outputType
// other than 0 the array is a label map: elements of that class count as 18 and all others as 0,
// so min 0 and max 18 give the class white on black.
//
// Without axes, 2 dimensions are (rows, columns) and more are (channels, rows, columns, …) with the
// further indices 0. A channel (−1 means none) picks one plane as grey; otherwise 1 channel gives
// grey and 3 or 4 give RGBA bytes (alpha 255 for 3). Bad shapes, axes and channels are reported on
// the console and give no result. T must be the array's element type.
template <MultiArrayType T>
std::optional<RawBytes> toRawBytes(const MultiArrayStorage& array, T min, T max, std::optional<std::int64_t> channel,
                                   std::optional<Axes> axes, std::int64_t outputType = 0);

// The bytes of toRawBytes, in the array's own element type, as a grey or RGBA picture.
std::optional<img::Bitmap> cgImage(const MultiArrayStorage& array, double min, double max,
                                   std::optional<std::int64_t> channel, std::optional<Axes> axes,
                                   std::int64_t outputType = 0);
img::ImagePtr image(const MultiArrayStorage& array, double min, double max, std::optional<std::int64_t> channel,
                    std::optional<Axes> axes, std::int64_t outputType = 0);

// Three planes of 32-bit floats [3, h, w] mapped from [min, max] to bytes, rounded: plane 0 shows
// as red, 1 as green, 2 as blue, alpha 255. None when the array does not hold three such planes.
std::optional<img::Bitmap> createCGImage(const MultiArrayStorage& fromFloatArray, float min, float max);
img::ImagePtr createUIImage(const MultiArrayStorage& fromFloatArray, float min, float max);

extern template std::optional<RawBytes> toRawBytes<double>(const MultiArrayStorage&, double, double,
                                                           std::optional<std::int64_t>, std::optional<Axes>,
                                                           std::int64_t);
extern template std::optional<RawBytes> toRawBytes<float>(const MultiArrayStorage&, float, float,
                                                          std::optional<std::int64_t>, std::optional<Axes>,
                                                          std::int64_t);
extern template std::optional<RawBytes> toRawBytes<std::int32_t>(const MultiArrayStorage&, std::int32_t,
                                                                 std::int32_t, std::optional<std::int64_t>,
                                                                 std::optional<Axes>, std::int64_t);

}  // namespace pellix
