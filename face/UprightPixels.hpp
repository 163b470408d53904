#pragma once
#include "platform/image/Image.hpp"

namespace pellix {

// The picture's pixels upright: shared with the picture when they are upright already, else turned.
inline img::Bitmap uprightPixels(const img::Image& picture) {
    return picture.orientation() == img::Orientation::up ? *picture.pixels() : picture.uprightBitmap();
}

}  // namespace pellix
