/*
 * Runs a face landmark request on a picture and turns its observations into FaceLandMark records.
 * Detection passes the results and the picture's size to the conversion, which can also be called
 * alone with observations already at hand. The conversion scales points and boxes from normalised,
 * bottom-left coordinates to picture units, drops faces with too few points and lastly derives
 * each remaining face's boxes. No state is kept between calls.
 */
#include "face/FaceDetector.hpp"

#include "platform/core/Console.hpp"
#include "platform/vision/SequenceRequestHandler.hpp"

namespace pellix {
namespace {
// A face needs the whole 65-point constellation; the tools index into all of it.
constexpr int kMinimumPointCount = 65;

// A point normalised to the face box (origin bottom left) in picture units (origin top left).
core::Point2D inPicture(const core::Point2D& p, const core::Rect2D& bb, core::Size2D size) {
    // With a box at (0.2, 0.5) sized 0.4 × 0.3 in a 1000 × 800 picture, the point (0.5, 1) lands
    // at (400, 160).
    return {(bb.origin.x + bb.size.width * p.x) * size.width,
            (1 - (bb.origin.y + bb.size.height * p.y)) * size.height};
}
}  // namespace

void FaceDetector::detectFaceFrom(const img::Image& image, const Completion& completion) {
    vision::DetectFaceLandmarksRequest request;
    request.setRevision(vision::DetectFaceLandmarksRequest::revision2);
    const vision::SequenceRequestHandler handler;
    const auto performed = handler.perform(request, *image.pixels(), image.orientation());
    if (!performed) {
        // A failed request gives the same empty list as a picture without faces; only the log
        // tells them apart.
        core::log(performed.error());
        completion({});
        return;
    }
    completion(faceLandmarks(request.results(), image.size()));
}

std::vector<FaceLandMarkPtr> FaceDetector::faceLandmarks(const std::vector<vision::FaceObservation>& observations,
                                                          core::Size2D imageSize) {
    const double w = imageSize.width, h = imageSize.height;
    std::vector<FaceLandMarkPtr> faces;
    for (const vision::FaceObservation& observation : observations) {
        if (!observation.landmarks || !observation.landmarks->allPoints) break;
        const core::Rect2D& bb = observation.boundingBox;
        auto face = std::make_shared<FaceLandMark>();
        // The order must be kept: FaceLandMark finds eyes and lips by point index.
        for (const core::Point2D& p : observation.landmarks->allPoints->normalizedPoints)
            face->addPoint(inPicture(p, bb, imageSize));
        if (const auto& raw = observation.landmarks->points68) {
            std::vector<core::Point2D> points;
            for (const core::Point2D& p : raw->normalizedPoints) points.push_back(inPicture(p, bb, imageSize));
            face->setLandmarks68(std::move(points));
        }
        face->setBoundingBoxWidth(bb.size.width * w);
        // The top edge is the flipped origin less the height: for y 0.5 and height 0.3 in a
        // picture 800 high, 400 − 240 = 160.
        face->setBoundingBox(core::Rect2D{{bb.origin.x * w, (1 - bb.origin.y) * h - bb.size.height * h},
                                          {bb.size.width * w, bb.size.height * h}});
        faces.push_back(std::move(face));
    }
    std::erase_if(faces, [](const FaceLandMarkPtr& face) { return face->numberOfPoint() < kMinimumPointCount; });
    // Needs the points and the detector's box already set: the zoom rectangle comes from that box,
    // which is then overwritten by one derived from the points.
    for (const FaceLandMarkPtr& face : faces) face->calculateBoundingBoxes();
    return faces;
}

}  // namespace pellix
