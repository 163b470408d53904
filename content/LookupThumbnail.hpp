#pragma once
#include <memory>

#include "platform/image/Image.hpp"

namespace pellix {

// A small picture coloured through a 512 × 512 lookup picture (an 8 × 8 grid of 64 × 64 tiles:
// blue picks the tile, red runs along its x, green along its y), with the colours of the filter
// framework's lookup. The lookup is read straight from its pixels, so no table is built and a
// thumbnail costs only its own pixels. Same size, scale and orientation as the picture; none when
// either picture is missing or the lookup is of another size. Pure: safe on any thread.
img::ImagePtr lookupThumbnail(const img::ImagePtr& picture, const img::ImagePtr& lookup);

// A small picture prepared for many lookups, as a filter panel's thumbnail is (one look per
// filter): where each pixel reads a lookup and how it mixes are worked out once, and the pixels
// are visited in the order of the lookup's memory, so every lookup is read front to back. Gives
// what `lookupThumbnail` gives. Immutable once made: safe on any thread.
class PreparedThumbnail {
public:
    explicit PreparedThumbnail(img::ImagePtr picture);
    ~PreparedThumbnail();
    PreparedThumbnail(const PreparedThumbnail&) = delete;
    PreparedThumbnail& operator=(const PreparedThumbnail&) = delete;

    const img::ImagePtr& picture() const { return picture_; }
    // `upcoming`, when given, is the lookup the caller takes next: the parts of it this picture
    // reads are fetched while this one is coloured.
    img::ImagePtr through(const img::ImagePtr& lookup, const img::ImagePtr& upcoming = nullptr) const;
    // Starts bringing the parts of `lookup` this picture reads into the cache.
    void fetch(const img::ImagePtr& lookup) const;

    struct Plan;

private:
    img::ImagePtr picture_;
    std::unique_ptr<const Plan> plan_;
};

}  // namespace pellix
