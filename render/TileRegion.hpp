#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Geometry.hpp"

namespace pellix {

// A set of the square tiles a picture of a given size is cut into (rows from the top), for
// knowing where a texture may hold anything.
class TileRegion {
public:
    static constexpr int tileSide = 64;

    TileRegion(int width, int height);

    void clear();
    void fill();
    // Every tile the rectangle (pixels, top-left origin) touches.
    void add(core::Rect2D pixels);
    void add(const TileRegion& other);
    bool isEmpty() const;
    bool contains(int column, int row) const { return tiles_[std::size_t(row) * columns_ + column] != 0; }
    // Per tile row, the pixels from its first to its last tile in the set (top-left origin).
    std::vector<core::Rect2D> rowSpans() const;

private:
    int width_, height_, columns_, rows_;
    std::vector<std::uint8_t> tiles_;
};

}  // namespace pellix
