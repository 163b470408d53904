#pragma once
#include <optional>
#include <vector>

#include "platform/core/Geometry.hpp"

namespace pellix::vision {

// A set of landmark points, each normalised to the face's bounding box: (0, 0) is the box's
// bottom-left corner, (1, 1) its top-right. Points may lie outside the box.
struct FaceLandmarkRegion2D {
    std::vector<core::Point2D> normalizedPoints;
    int pointCount() const { return static_cast<int>(normalizedPoints.size()); }
};

// The landmarks of one face.
struct FaceLandmarks2D {
    // The 65-point constellation, in its fixed order.
    std::optional<FaceLandmarkRegion2D> allPoints;
    // The 68 iBUG points the constellation was derived from, for the classical segmentation.
    std::optional<FaceLandmarkRegion2D> points68;
};

// One face found in a picture.
struct FaceObservation {
    // Normalised to the picture (0…1 on both axes) with the origin at the bottom left.
    core::Rect2D boundingBox;
    std::optional<FaceLandmarks2D> landmarks;
};

}  // namespace pellix::vision
