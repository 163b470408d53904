#pragma once
#include <vector>

#include "platform/image/Bitmap.hpp"
#include "platform/ui/Color.hpp"

namespace pellix {

// The main colours of a picture, the most common first: k-means in L*a*b* over an even sample of
// its opaque pixels, started the same way every time so the answer repeats. Straight colours; none
// for a picture without opaque pixels.
std::vector<ui::Color> dominantColours(const img::Bitmap& picture);

}  // namespace pellix
