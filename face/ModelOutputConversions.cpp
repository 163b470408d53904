/*
 * Turns a numeric multi-array, such as a model's output, into an 8-bit picture. One path picks the
 * element type at run time, scales the chosen plane or planes into interleaved bytes, then builds
 * a grey or colour bitmap from them. The other reads three float planes straight into a BGRA
 * matrix. Shapes, axes or channels that don't fit come back as an empty result, while an element
 * type that doesn't fit is fatal. Both paths check the furthest element they will touch before
 * reading anything.
 */
#include "face/ModelOutputConversions.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {

std::string axesText(const Axes& axes) {
    std::string text = "(";
    text += std::to_string(axes.channel) + ", " + std::to_string(axes.height) + ", " + std::to_string(axes.width);
    return text + ")";
}

std::int32_t int32Bound(double bound) {
    if (!(std::isfinite(bound) && bound > -2147483649.0 && bound < 2147483648.0))
        core::fatal("The bound " + std::to_string(bound) + " of a 32-bit integer multi-array is not a 32-bit integer");
    return static_cast<std::int32_t>(bound);
}

// Linear map of [min, max] onto 0…255, rounded to nearest and saturated; NaN gives 0.
std::uint8_t planarByte(float value, float min, float factor) {
    const float t = (value - min) * factor;
    // Written as a negated test because a comparison with NaN is false, so NaN leaves here and
    // never reaches the cast.
    if (!(t > 0)) return 0;
    // Below 255 the sum stays under 255.5, so the cast fits a byte; 127.5 gives 128.
    return t >= 255 ? 255 : static_cast<std::uint8_t>(t + 0.5f);
}

}  // namespace

// Scales the elements so that `min` becomes 0 and `max` becomes 255, clamping what lies outside. T
// must match the stored element type, since the data pointer is cast to it.
template <MultiArrayType T>
std::optional<RawBytes> toRawBytes(const MultiArrayStorage& array, T min, T max, std::optional<std::int64_t> channel,
                                   std::optional<Axes> axes, std::int64_t outputType) {
    using Traits = MultiArrayTypeTraits<T>;
    if (array.dataType() != Traits::multiArrayDataType)
        core::fatal("Element type does not match the multi-array's data type " +
                    std::to_string(static_cast<std::int32_t>(array.dataType())));
    const auto& shape = array.shape();
    const auto& strides = array.strides();
    const auto n = static_cast<std::int64_t>(shape.size());
    if (n < 2) {
        core::log("Cannot convert MLMultiArray of shape " + shapeText(shape) + " to image");
        return std::nullopt;
    }
    // A two-dimensional array has no channel axis, so its channel entry is only a placeholder: the
    // channel stride stays 0 below. With more than three dimensions the unnamed axes stay at index
    // 0.
    const Axes chosen = axes.value_or(n == 2 ? Axes{0, 0, 1} : Axes{0, 1, 2});
    const auto invalidAxes = [&] {
        core::log("Invalid axes " + axesText(chosen) + " for shape " + shapeText(shape));
        return std::nullopt;
    };
    // This must come before the axes index `shape` and `strides`.
    for (const std::int64_t axis : {chosen.channel, chosen.height, chosen.width})
        if (axis < 0 || axis >= n) return invalidAxes();

    const std::int64_t height = shape[chosen.height], width = shape[chosen.width];
    const std::int64_t rowStride = strides[chosen.height], columnStride = strides[chosen.width];
    std::int64_t channelStride = 0, firstChannel = 0, channels = 1, bytesPerPixel = 1;
    if (n >= 3) {
        const std::int64_t available = shape[chosen.channel];
        channelStride = strides[chosen.channel];
        // A channel of -1 means the same as none given: the channel count then decides between
        // grey and colour.
        if (channel && *channel != -1) {
            if (*channel < 0 || *channel >= available) {
                core::log("Channel must be -1, or between 0 and " + std::to_string(available - 1));
                return std::nullopt;
            }
            firstChannel = *channel;
        } else if (available == 3 || available == 4) {
            channels = available;
            // Three channels also take four bytes a pixel, which leaves room for alpha.
            bytesPerPixel = 4;
        } else if (available != 1) {
            core::log("Expected channel dimension to have 1, 3, or 4 channels, got " + std::to_string(available));
            return std::nullopt;
        }
    }
    // Repeated axes may reach past the elements; such a choice is as invalid as a missing axis.
    const std::int64_t extents[] = {firstChannel + channels, height, width};
    // The channel extent counts from plane 0, so choosing channel 5 gives 6 and the check covers
    // that plane's offset too.
    const std::int64_t steps[] = {channelStride, rowStride, columnStride};
    const auto furthest = furthestOffset(extents, steps);
    if (!furthest || *furthest >= array.count()) return invalidAxes();

    // Filling with 255 makes three-channel pixels opaque, as their fourth byte is never written; a
    // fourth channel overwrites it.
    RawBytes result{std::vector<std::uint8_t>(std::size_t(height * width * bytesPerPixel), 255), width, height, channels};
    const T* data = static_cast<const T*>(array.dataPointer());
    const T zero = Traits::fromInt64(0), full = Traits::fromInt64(255);
    // An `outputType` of 0 turns class selection off, so class 0 can't be picked out this way.
    const T selected = outputType != 0 ? Traits::fromInt64(outputType) : zero;
    const T classValue = Traits::fromInt64(18);
    const T range = Traits::subtract(max, min);
    // Each band writes only its own rows of the result, so the threads need no lock.
    core::parallelFor(0, static_cast<int>(height), core::rowGrainFor(width), [&](int y0, int y1) {
        for (std::int64_t c = 0; c < channels; ++c) {
            for (std::int64_t y = y0; y < y1; ++y) {
                const T* row = data + (firstChannel + c) * channelStride + y * rowStride;
                // Starting at byte `c` and stepping by whole pixels interleaves the planes:
                // channel 1 of column 2 lands at byte 9 of a four-byte row.
                std::uint8_t* out = result.bytes.data() + y * width * bytesPerPixel + c;
                for (std::int64_t x = 0; x < width; ++x, out += bytesPerPixel) {
                    T v = row[x * columnStride];
                    // With `outputType` 5, elements equal to 5 become 18 and the rest 0; bounds of
                    // 0 and 18 then turn them into 255 and 0.
                    if (outputType != 0) v = v == selected ? classValue : zero;
                    // Multiplying before dividing keeps precision for integers: 9 in the range 0
                    // to 18 is 2295 / 18, about 127, where 9 / 18 would already be 0.
                    const T scaled = Traits::divide(Traits::multiply(Traits::subtract(v, min), full), range);
                    *out = Traits::toUInt8(clamp(scaled, zero, full));
                }
            }
        }
    });
    return result;
}

// Choosing T from the array's own data type is what satisfies the type check in `toRawBytes`.
std::optional<img::Bitmap> cgImage(const MultiArrayStorage& array, double min, double max,
                                   std::optional<std::int64_t> channel, std::optional<Axes> axes,
                                   std::int64_t outputType) {
    std::optional<RawBytes> raw;
    switch (array.dataType()) {
        case MultiArrayDataType::float32:
            raw = toRawBytes<float>(array, static_cast<float>(min), static_cast<float>(max), channel, axes, outputType);
            break;
        case MultiArrayDataType::int32:
            raw = toRawBytes<std::int32_t>(array, int32Bound(min), int32Bound(max), channel, axes, outputType);
            break;
        case MultiArrayDataType::float64:
            raw = toRawBytes<double>(array, min, max, channel, axes, outputType);
            break;
        default:
            core::fatal("Unsupported data type " + std::to_string(static_cast<std::int32_t>(array.dataType())));
    }
    if (!raw) return std::nullopt;
    // Three and four channels share the RGBA route because both were laid out as four bytes a
    // pixel.
    return raw->channels == 1 ? fromByteArrayGray(raw->bytes, raw->width, raw->height)
                              : fromByteArrayRGBA(raw->bytes, raw->width, raw->height);
}

img::ImagePtr image(const MultiArrayStorage& array, double min, double max, std::optional<std::int64_t> channel,
                    std::optional<Axes> axes, std::int64_t outputType) {
    auto picture = cgImage(array, min, max, channel, axes, outputType);
    return picture ? img::Image::make(std::move(*picture)) : nullptr;
}

std::optional<img::Bitmap> createCGImage(const MultiArrayStorage& fromFloatArray, float min, float max) {
    const auto& shape = fromFloatArray.shape();
    const auto& strides = fromFloatArray.strides();
    if (shape.size() < 3) return std::nullopt;
    const std::int64_t height = shape[1], width = shape[2], planeStride = strides[0], rowStride = strides[1];
    // The elements are read as floats, columns side by side; all three planes must lie in the storage.
    const std::int64_t floats =
        fromFloatArray.count() * static_cast<std::int64_t>(elementSize(fromFloatArray.dataType())) / 4;
    const std::int64_t extents[] = {3, height, width};
    const std::int64_t steps[] = {planeStride, rowStride, 1};
    const auto furthest = furthestOffset(extents, steps);
    // The cap of 65536 a side also keeps the casts to int below in range.
    if (!furthest || *furthest >= floats || height > (1 << 16) || width > (1 << 16)) return std::nullopt;

    const auto* data = static_cast<const float*>(fromFloatArray.dataPointer());
    // For bounds of -1 and 1 the factor is 127.5, so 0 maps to 127.5 and rounds to 128.
    const float factor = 255.0f / (max - min);
    const int h = static_cast<int>(height), w = static_cast<int>(width);
    // The matrix starts uninitialised; the loop below writes all four bytes of each pixel.
    cv::Mat bgra(h, w, CV_8UC4);
    core::parallelFor(0, h, core::rowGrainFor(w), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float* red = data + y * rowStride;
            const float* green = red + planeStride;
            const float* blue = green + planeStride;
            std::uint8_t* out = bgra.ptr<std::uint8_t>(y);
            for (int x = 0; x < w; ++x, out += 4) {
                out[0] = planarByte(blue[x], min, factor);
                out[1] = planarByte(green[x], min, factor);
                out[2] = planarByte(red[x], min, factor);
                out[3] = 255;
            }
        }
    });
    return img::Bitmap(std::move(bgra));
}

// Gives a null pointer when `createCGImage` refuses the array's shape or size.
img::ImagePtr createUIImage(const MultiArrayStorage& fromFloatArray, float min, float max) {
    auto picture = createCGImage(fromFloatArray, min, max);
    return picture ? img::Image::make(std::move(*picture)) : nullptr;
}

// The template's body lives in this source file, so other sources can link only to the types
// instantiated here. Another element type needs an entry here and a case in `cgImage`.
template std::optional<RawBytes> toRawBytes<double>(const MultiArrayStorage&, double, double,
                                                    std::optional<std::int64_t>, std::optional<Axes>, std::int64_t);
template std::optional<RawBytes> toRawBytes<float>(const MultiArrayStorage&, float, float,
                                                   std::optional<std::int64_t>, std::optional<Axes>, std::int64_t);
template std::optional<RawBytes> toRawBytes<std::int32_t>(const MultiArrayStorage&, std::int32_t, std::int32_t,
                                                          std::optional<std::int64_t>, std::optional<Axes>,
                                                          std::int64_t);

}  // namespace pellix
