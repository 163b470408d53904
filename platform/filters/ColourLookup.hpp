#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/filters/ColourStage.hpp"

#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"

namespace pellix::filters {

// A colour lookup table from a lookup picture: 512 × 512 pixels, an 8 × 8 grid of 64 × 64 tiles;
// blue picks the tile (row by row), red runs along a tile's x and green along its y. Colours
// between the 64 levels of each channel are interpolated from the eight nearest entries.
class ColourLookup {
public:
    static constexpr int side = 512;
    static constexpr int levels = 64;
    // The longest side a downloaded lookup picture is read at: a larger picture comes reduced to
    // that side, which no lookup has, and is refused as one rather than taken for one.
    static constexpr double downloadedSide = 2 * side;

    // Fails for a picture of another size.
    static core::Result<ColourLookup> fromPicture(const img::Bitmap& picture);
    // The table of a colour mapping, sampled at the 64 levels of each channel.
    static ColourLookup sampled(const std::function<void(const ColourRow&)>& mapping);

    // Maps every pixel of `source` into `destination` (same size; they may be one), alpha kept, on
    // all cores.
    void apply(const img::Bitmap& source, img::Bitmap& destination) const;

    // Maps `count` pixels of one row and blends the colours over the pixels `under` by `weight`
    // (0 … 256) as `mixBytes` mixes (`under` towards the colours), on the calling thread: for callers
    // that spread rows across cores themselves. `out` may be `under`. Fast once
    // `prepareForLargePictures` has run.
    void applyRowOver(const std::uint8_t* in, const std::uint8_t* under, std::uint8_t* out, int count, int weight) const;

    // Whether `apply` reads a picture through a table with blue worked out for every byte value:
    // large pictures, which pay for that table many times over, where the processor has AVX2.
    static bool isLarge(const img::Bitmap& picture);
    // Works out that table once, now, instead of on every large picture: for a lookup that is applied
    // again and again.
    void prepareForLargePictures();

private:
    struct BlueTable;

    ColourLookup() = default;
    // A row through `table`, or through the grid alone without one.
    void mapPixels(const BlueTable* table, const std::uint8_t* in, std::uint8_t* out, int count) const;
    // Entry [blue][green][red]: bytes blue, green, red, 0 of the straight colour.
    std::vector<std::uint32_t> grid_;
    // The table with blue interpolated for every byte value, once prepared.
    std::shared_ptr<const BlueTable> blueTable_;
};

}  // namespace pellix::filters
