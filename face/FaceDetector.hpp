#pragma once
#include <functional>
#include <vector>

#include "face/FaceLandMark.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"
#include "platform/vision/FaceObservation.hpp"

namespace pellix {

// Finds the faces of a picture: one FaceLandMark per face, its points in picture units with the
// origin at the top left. The only place where faces are found.
class FaceDetector {
public:
    using Completion = std::function<void(const std::vector<FaceLandMarkPtr>&)>;

    // Synchronous: `completion` runs exactly once, on the calling thread, before this returns,
    // with the faces in the vision layer's order (possibly none). A picture whose orientation
    // is not up is analysed upright, in the units of its size.
    static void detectFaceFrom(const img::Image& image, const Completion& completion);

    // The vision layer's faces as landmark records for a picture of `imageSize`: the faces up to
    // the first one without landmark points, less those with 64 points or fewer, each with its boxes.
    static std::vector<FaceLandMarkPtr> faceLandmarks(const std::vector<vision::FaceObservation>& observations,
                                                      core::Size2D imageSize);
};

}  // namespace pellix
