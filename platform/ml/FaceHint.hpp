#pragma once
#include <array>

#include "platform/core/Geometry.hpp"

namespace pellix::ml {

// What the runner is told about a face in its input: dlib's 68 landmark points, in pixels of the
// input picture (origin top left, whole numbers at pixel centres, as dlib gives them). Points may
// lie outside the picture. The classical backends build their regions from them.
struct FaceHint {
    std::array<core::Point2D, 68> landmarks68;
};

}  // namespace pellix::ml
