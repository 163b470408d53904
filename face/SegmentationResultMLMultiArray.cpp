/*
 * Wraps a numeric array as a grid of class labels and paints that grid into a bitmap of a
 * requested size. The factory rejects arrays that cannot form a grid, and label() then reads a
 * cell whatever the element type. Painting first maps each pixel column and row to a cell, then
 * fills bands of rows in parallel, looking up colours once per distinct cell row.
 */
#include "face/SegmentationResultMLMultiArray.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {

constexpr std::int32_t kPersonLabel = 15;

// The limits are tested first because converting an out-of-range floating value to an integer is
// undefined. The negated comparison also catches NaN, which becomes 0; 14.9 is cut to 14.
std::int32_t asLabel(double value) {
    if (!(value > std::numeric_limits<std::int32_t>::min())) return 0;
    return value >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                             : static_cast<std::int32_t>(value);
}

// Premultiplied bytes of a label's colour.
std::array<std::uint8_t, 4> colourOf(std::int32_t label) {
    // Grey is the share squared because a premultiplied byte is the grey level times the opacity,
    // and both equal the share. Label 5 gives a share of 1/3, hence grey 28 and alpha 85.
    const double share = std::clamp(double(label) / kPersonLabel, 0.0, 1.0);
    const auto grey = static_cast<std::uint8_t>(std::lround(share * share * 255));
    return {grey, grey, grey, static_cast<std::uint8_t>(std::lround(share * 255))};
}

}  // namespace

std::optional<SegmentationResultMLMultiArray> SegmentationResultMLMultiArray::of(MultiArrayStoragePtr array) {
    if (!array || array->shape().size() < 2 || array->count() <= 0) return std::nullopt;
    SegmentationResultMLMultiArray map;
    map.segmentationmapWidthSize = array->shape()[0];
    map.segmentationmapHeightSize = array->shape()[1];
    // Moved last, since the shape is read through the pointer above.
    map.mlMultiArray = std::move(array);
    if (map.rows() <= 0 || map.columns() <= 0) return std::nullopt;
    return map;
}

std::int32_t SegmentationResultMLMultiArray::label(std::int64_t row, std::int64_t column) const {
    // The indices are not checked, so the caller keeps them within rows() and columns(). With 20
    // columns, row 2 and column 3 give element 43.
    const std::int64_t index = row * columns() + column;
    const void* data = mlMultiArray->dataPointer();
    switch (mlMultiArray->dataType()) {
        case MultiArrayDataType::int32:
            return static_cast<const std::int32_t*>(data)[index];
        case MultiArrayDataType::float32:
            return asLabel(static_cast<const float*>(data)[index]);
        case MultiArrayDataType::float64:
            return asLabel(static_cast<const double*>(data)[index]);
    }
    return 0;
}

img::Bitmap paintedSegmentation(const SegmentationResultMLMultiArray& map, int width, int height) {
    img::Bitmap out(cv::Mat(std::max(0, height), std::max(0, width), CV_8UC4));  // every pixel is painted below
    // Leaving here for a zero or negative size also keeps the cell mapping below from dividing by
    // zero.
    if (out.empty()) return out;
    // The cell under each pixel's centre.
    const auto cells = [](int pixels, std::int64_t count) {
        std::vector<std::int64_t> cell(pixels);
        // Four pixels over two cells give 0.25, 0.75, 1.25 and 1.75, so cells 0, 0, 1, 1. The
        // minimum holds the index inside the grid should rounding reach the count.
        for (int i = 0; i < pixels; ++i) cell[i] = std::min<std::int64_t>(count - 1, std::int64_t((i + 0.5) * count / pixels));
        return cell;
    };
    const std::vector<std::int64_t> columns = cells(width, map.columns()), rows = cells(height, map.rows());
    const auto person = colourOf(kPersonLabel), background = colourOf(0);
    core::parallelFor(0, height, 32, [&](int y0, int y1) {
        // Colours and the last painted row belong to one band, so bands share no writable state
        // except their separate output rows. A band's first row is never copied from above, as
        // that row belongs to another band and may not be painted yet.
        std::vector<std::array<std::uint8_t, 4>> cellColours(map.columns());
        std::int64_t painted = -1;
        for (int y = y0; y < y1; ++y) {
            // Rows over the same cells are alike: the row above is copied whole.
            if (y > y0 && rows[y] == painted) {
                std::memcpy(out.row(y), out.row(y - 1), std::size_t(width) * 4);
                continue;
            }
            painted = rows[y];
            for (std::int64_t c = 0; c < map.columns(); ++c) {
                const std::int32_t label = map.label(painted, c);
                cellColours[c] = label == kPersonLabel ? person : label == 0 ? background : colourOf(label);
            }
            std::uint8_t* pixel = out.row(y);
            for (int x = 0; x < width; ++x, pixel += 4) std::memcpy(pixel, cellColours[columns[x]].data(), 4);
        }
    });
    return out;
}

}  // namespace pellix
