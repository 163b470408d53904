/*
 * Counts facial landmark points by running one vision request over the picture's pixels and
 * summing its results.
 */
#include "app/FaceLandmarkCount.hpp"

#include "platform/vision/DetectFaceLandmarksRequest.hpp"
#include "platform/vision/SequenceRequestHandler.hpp"

namespace pellix {

core::Result<int> countFaceLandmarkPoints(const img::Image& picture) {
    if (!picture.pixels()) return core::Error{"the picture has no pixels"};
    vision::DetectFaceLandmarksRequest request;
    request.setRevision(vision::DetectFaceLandmarksRequest::revision2);
    if (auto performed = vision::SequenceRequestHandler().perform(request, *picture.pixels(), picture.orientation());
        !performed)
        return core::Error{performed.error()};
    int points = 0;
    // A face without landmarks adds nothing, so a picture with no faces gives 0, not an error.
    for (const auto& face : request.results())
        if (face.landmarks && face.landmarks->allPoints) points += face.landmarks->allPoints->pointCount();
    return points;
}

}  // namespace pellix
