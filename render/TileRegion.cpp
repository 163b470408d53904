/*
 * Keeps one byte per tile, row after row, and turns pixel rectangles into marked tiles and marked
 * tiles back into pixel rectangles. The result may cover more than was added, never less, since a
 * rectangle marks whole tiles and rowSpans() bridges the gaps within a row.
 */
#include "render/TileRegion.hpp"

#include <algorithm>
#include <cmath>

namespace pellix {

// Rounds up so that a partial tile at the right or bottom edge counts: a width of 100 gives (100 +
// 63) / 64 = 2 columns. Negative sizes become 0 and give no tiles.
TileRegion::TileRegion(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      columns_((width_ + tileSide - 1) / tileSide),
      rows_((height_ + tileSide - 1) / tileSide),
      tiles_(std::size_t(columns_) * rows_, 0) {}

void TileRegion::clear() { std::fill(tiles_.begin(), tiles_.end(), 0); }

void TileRegion::fill() { std::fill(tiles_.begin(), tiles_.end(), 1); }

void TileRegion::add(core::Rect2D pixels) {
    const core::Rect2D inside = pixels.intersection({{0, 0}, {double(width_), double(height_)}});
    if (inside.isEmpty()) return;
    const int column0 = int(inside.minX()) / tileSide, row0 = int(inside.minY()) / tileSide;
    // The right and bottom edges are exclusive, hence the - 1: a rectangle from x = 64 to 128
    // marks column 1 only, while one ending at 128.5 reaches column 2.
    const int column1 = std::min(columns_ - 1, (int(std::ceil(inside.maxX())) - 1) / tileSide);
    const int row1 = std::min(rows_ - 1, (int(std::ceil(inside.maxY())) - 1) / tileSide);
    for (int row = row0; row <= row1; ++row)
        std::fill_n(tiles_.begin() + std::size_t(row) * columns_ + column0, column1 - column0 + 1, 1);
}

void TileRegion::add(const TileRegion& other) {
    if (other.tiles_.size() != tiles_.size()) return fill();  // another size: nothing is known
    for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i] |= other.tiles_[i];
}

bool TileRegion::isEmpty() const { return std::none_of(tiles_.begin(), tiles_.end(), [](auto t) { return t != 0; }); }

std::vector<core::Rect2D> TileRegion::rowSpans() const {
    std::vector<core::Rect2D> spans;
    for (int row = 0; row < rows_; ++row) {
        // Only the outermost tiles matter: with columns 0 and 3 set, the span runs from 0 to 256
        // and includes the unset columns 1 and 2.
        int first = -1, last = -1;
        for (int column = 0; column < columns_; ++column)
            if (contains(column, row)) {
                if (first < 0) first = column;
                last = column;
            }
        if (first < 0) continue;
        const double x0 = first * tileSide, y0 = row * tileSide;
        const double x1 = std::min(width_, (last + 1) * tileSide), y1 = std::min(height_, (row + 1) * tileSide);
        spans.push_back({{x0, y0}, {x1 - x0, y1 - y0}});
    }
    return spans;
}

}  // namespace pellix
