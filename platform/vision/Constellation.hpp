#pragma once
#include <array>

#include "platform/core/Geometry.hpp"

namespace pellix::vision {

// The 68 points of the iBUG face shape that dlib's predictor places, in its order.
using Shape68 = std::array<core::Point2D, 68>;
// The 65-point face constellation the rest of the system indexes into: brows 0–7, eyes 8–23,
// outer lips 24–33, inner lips 34–39, contour 40–50, nose 51–62, pupils 63 and 64.
using Constellation65 = std::array<core::Point2D, 65>;

// Maps a 68-point shape onto the 65-point constellation, in the shape's own coordinates
// (picture pixels with y downwards: "left" is image-left, "above" is smaller y).
Constellation65 constellationFrom68(const Shape68& shape);

}  // namespace pellix::vision
