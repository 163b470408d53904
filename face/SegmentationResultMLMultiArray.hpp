#pragma once
#include <cstdint>
#include <optional>

#include "face/MultiArrayStorage.hpp"
#include "platform/image/Bitmap.hpp"

namespace pellix {

// A two-dimensional view of a class map: shape entry 0 rows, entry 1 columns, row-major. The
// widths keep their historical names: `segmentationmapWidthSize` is shape entry 0.
class SegmentationResultMLMultiArray {
public:
    // None for an array of fewer than two dimensions or without elements.
    static std::optional<SegmentationResultMLMultiArray> of(MultiArrayStoragePtr array);

    MultiArrayStoragePtr mlMultiArray;
    std::int64_t segmentationmapWidthSize = 0;   // shape entry 0: rows
    std::int64_t segmentationmapHeightSize = 0;  // shape entry 1: columns

    std::int64_t rows() const { return segmentationmapWidthSize; }
    std::int64_t columns() const { return segmentationmapHeightSize; }
    // The label at (row, column): element row × columns + column, as an integer.
    std::int32_t label(std::int64_t row, std::int64_t column) const;
};

// The class map painted over `width` × `height` pixels, one cell per label: grey level and opacity
// both label ÷ 15 (kept within 0…1), so 15 (person) is opaque white and 0 transparent. Premultiplied.
img::Bitmap paintedSegmentation(const SegmentationResultMLMultiArray& map, int width, int height);

}  // namespace pellix
