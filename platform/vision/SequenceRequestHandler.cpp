#include "platform/vision/SequenceRequestHandler.hpp"

#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/core/Threads.hpp"
#include "platform/vision/FaceFinder.hpp"
#include "platform/vision/ShapeModel.hpp"

namespace pellix::vision {
namespace {
cv::Mat uprightGrey(const img::Bitmap& pixels, img::Orientation orientation) {
    cv::Mat grey;
    if (orientation == img::Orientation::up)
        cv::cvtColor(pixels.mat(), grey, cv::COLOR_BGRA2GRAY);
    else
        cv::cvtColor(img::drawUpright(pixels, orientation).mat(), grey, cv::COLOR_BGRA2GRAY);
    return grey;
}

// Points relative to the face box, with the box's bottom-left corner at (0, 0).
template <class Points>
FaceLandmarkRegion2D regionIn(const core::Rect2D& box, const Points& points) {
    FaceLandmarkRegion2D region;
    region.normalizedPoints.reserve(points.size());
    for (const core::Point2D& p : points)
        region.normalizedPoints.push_back({(p.x - box.origin.x) / box.size.width,
                                           (box.origin.y + box.size.height - p.y) / box.size.height});
    return region;
}

FaceObservation observation(const core::Rect2D& box, const Shape68& shape, const cv::Size& picture) {
    const double w = picture.width, h = picture.height;
    FaceObservation face;
    face.boundingBox = {{box.origin.x / w, 1 - (box.origin.y + box.size.height) / h},
                        {box.size.width / w, box.size.height / h}};
    face.landmarks = FaceLandmarks2D{regionIn(box, constellationFrom68(shape)), regionIn(box, shape)};
    return face;
}
}  // namespace

core::Result<bool> SequenceRequestHandler::perform(DetectFaceLandmarksRequest& request, const img::Bitmap& pixels,
                                                   img::Orientation orientation) const {
    request.results_.clear();
    if (request.revision() != DetectFaceLandmarksRequest::revision2)
        return core::Error{"face landmarks revision " + std::to_string(request.revision()) + " is not supported"};
    if (pixels.empty()) return core::Error{"the picture has no pixels to look for faces in"};
    // The first read of the landmark model takes most of a second: it is read while the faces
    // are looked for.
    auto reading = core::Alongside([] { return ShapeModel::shared(); });
    const cv::Mat grey = uprightGrey(pixels, orientation);
    // Boxes come from a reduced copy; the points are placed on the full picture.
    const std::vector<core::Rect2D> boxes = FaceFinder().find(grey);
    const auto model = reading.get();
    if (!model) return core::Error{model.error()};
    for (const core::Rect2D& box : boxes)
        request.results_.push_back(observation(box, (*model)->fit(grey, box), grey.size()));
    return true;
}

}  // namespace pellix::vision
