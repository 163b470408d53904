#pragma once
#include <vector>

#include "content/EyelashModel.hpp"
#include "face/FaceLandMark.hpp"

namespace pellix {

// The six clip-space vertices (12 floats) of one eye's eyelash strip: two quads sharing their
// middle edge, seated on the eye's corners and lid apex. With `isRightEye` the landmark points
// 8, 10, 12 (the picture ends at 12 and reaches back towards 8), else 16, 18, 20 (it starts at
// 16). The picture's width over the corners' distance is its width over `baseWidth`, its height
// over the apex's height above the corner line its height over `apexHeight`; the strip turns with
// the line through the corners. The item's picture must be present; `width` and `height` are the
// target's size in the landmarks' units.
std::vector<float> eyelashVertices(const FaceLandMark& landmark, bool isRightEye, const EyelashModel& eyelash,
                                   double width, double height);

}  // namespace pellix
