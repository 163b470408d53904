#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Geometry.hpp"

namespace pellix {

// The kinds of a landmark point, for a point layout no longer produced (see pointType).
enum class LandMarkPointType : int {
    NONE = 0,
    LipType = 1,
    LeftEyeType = 2,
    RightEyeType = 3,
    LeftEyePupilType = 4,
    RightEyePupilType = 5,
};

// One face: its landmark points in picture units (origin top left, y downwards), the detector's
// face box and the boxes derived from the points, from which the face masks take their crops.
class FaceLandMark {
public:
    using Point = core::Point2D;
    using Rect = core::Rect2D;

    FaceLandMark() = default;

    const std::vector<Point>& landmarkPoint() const { return landmarkPoint_; }
    void addPoint(Point point) { landmarkPoint_.push_back(point); }
    Point pointAtIndex(int index) const { return landmarkPoint_.at(index); }
    void setPoint(int index, Point point) { landmarkPoint_.at(index) = point; }
    int numberOfPoint() const { return static_cast<int>(landmarkPoint_.size()); }

    // The 68 iBUG points the landmarks were derived from, same units; the classical
    // segmentation reads them. Empty when the detector gave none.
    const std::vector<Point>& landmarks68() const { return landmarks68_; }
    void setLandmarks68(std::vector<Point> points) { landmarks68_ = std::move(points); }

    double maxLipDistance() const { return maxLipDistance_; }

    const std::optional<double>& boundingBoxWidth() const { return boundingBoxWidth_; }
    void setBoundingBoxWidth(std::optional<double> width) { boundingBoxWidth_ = width; }
    const std::optional<Rect>& boundingBox() const { return boundingBox_; }
    void setBoundingBox(std::optional<Rect> box) { boundingBox_ = box; }
    const std::optional<Rect>& modifiedBoundingBox() const { return modifiedBoundingBox_; }
    const std::optional<Rect>& zoomingRect() const { return zoomingRect_; }

    // The boxes; each must be present (every face the detector reports has all three).
    Rect getModifiedBoundingBox() const;
    Rect getZoomingRect() const;
    Rect getBoundingBox() const;

    // Hair crops around the face, cut to the picture. These crop boxes follow the current points
    // and change no field: the mask queue computes them while the main thread reads the record.
    Rect getLargeBoundingBoxWithImageSize(core::Size2D imageSize) const;
    Rect getMidLargeBoundingBoxWithImageSize(core::Size2D imageSize) const;
    // The tight box of the points cut to the picture: the lip and teeth crop.
    Rect clampedBoundingBox(core::Size2D imageSize) const;

    // Derives the tight box of the points, the middle-60 % face box and, once, the zooming
    // rectangle from the detector's face box.
    void calculateBoundingBoxes();

    // For a point layout no longer produced; nothing calls them.
    void adjustLipPoints();
    LandMarkPointType pointType(int index) const;
    void addEyeExtensionPoints();

private:
    // The tight box of the points.
    Rect pointsBox() const;

    std::vector<Point> landmarkPoint_;
    double maxLipDistance_ = 0;
    std::optional<double> boundingBoxWidth_;
    std::optional<Rect> boundingBox_;
    std::optional<Rect> modifiedBoundingBox_;
    std::optional<Rect> zoomingRect_;
    std::vector<Point> landmarks68_;
};

using FaceLandMarkPtr = std::shared_ptr<FaceLandMark>;

}  // namespace pellix
