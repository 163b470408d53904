#pragma once
#include "platform/image/Image.hpp"

namespace pellix {

// A small picture coloured through a 512 × 512 lookup picture (an 8 × 8 grid of 64 × 64 tiles:
// blue picks the tile, red runs along its x, green along its y), with the colours of the filter
// framework's lookup. The lookup is read straight from its pixels, so no table is built and a
// thumbnail costs only its own pixels. Same size, scale and orientation as the picture; none when
// either picture is missing or the lookup is of another size. Pure: safe on any thread.
img::ImagePtr lookupThumbnail(const img::ImagePtr& picture, const img::ImagePtr& lookup);

}  // namespace pellix
