#include "face/FaceLandMark.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {
namespace {
using Point = FaceLandMark::Point;
using Rect = FaceLandMark::Rect;

const Rect& required(const std::optional<Rect>& box, const char* name) {
    if (!box) core::fatal(std::string("FaceLandMark: ") + name + " is not set");
    return *box;
}

// The face box widened by a tenth of its width on each side, raised at the top by 10/27 of
// its height and lengthened by a tenth at the bottom: the face with forehead and hair line.
Rect zoomingEnlargement(const Rect& b) {
    return {{b.origin.x + b.size.width * 0.2 * (-0.5), b.origin.y + b.size.height * (-0.37037037037037035)},
            {b.size.width + b.size.width * 0.2, b.size.height + b.size.height * 0.4703703703703703}};
}

Point midpoint(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
// `from` + (`to` − `from`) × factor.
Point beyond(Point from, Point to, double factor) {
    return {from.x + (to.x - from.x) * factor, from.y + (to.y - from.y) * factor};
}
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Shortest text that reads back as the same number, always with a decimal part ("12.0").
std::string decimal(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string out(text, end);
    if (std::isfinite(value) && out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}
}  // namespace

Rect FaceLandMark::getModifiedBoundingBox() const { return required(modifiedBoundingBox_, "modifiedBoundingBox"); }
Rect FaceLandMark::getZoomingRect() const { return required(zoomingRect_, "zoomingRect"); }
Rect FaceLandMark::getBoundingBox() const { return required(boundingBox_, "boundingBox"); }

Rect FaceLandMark::pointsBox() const {
    // The minima of no points are 10000. With points they are the true minima, also in pictures
    // wider or taller than 10000 (a start value of 10000 would pin faces beyond it to 10000).
    // The maxima start at 0, so negative coordinates are boxed together with 0.
    constexpr double none = 10000;
    double minX = landmarkPoint_.empty() ? none : landmarkPoint_.front().x;
    double minY = landmarkPoint_.empty() ? none : landmarkPoint_.front().y;
    double maxX = 0, maxY = 0;
    for (const Point& p : landmarkPoint_) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return Rect{{minX, minY}, {maxX - minX, maxY - minY}};
}

void FaceLandMark::calculateBoundingBoxes() {
    // Derived once, from the detector's box: later runs would find the middle-60 % box in
    // boundingBox and shrink the zoom, so zooming to a face would not land on the same frame.
    if (!zoomingRect_ && boundingBox_) zoomingRect_ = zoomingEnlargement(*boundingBox_);
    const Rect tight = pointsBox();
    modifiedBoundingBox_ = tight;
    // Literal arithmetic: the box of no points has negative sides, kept as they are.
    const double left = tight.origin.x + 0.2 * tight.size.width, right = tight.origin.x + 0.8 * tight.size.width;
    boundingBox_ = Rect{{left, tight.origin.y}, {right - left, tight.size.height}};
}

Rect FaceLandMark::clampedBoundingBox(core::Size2D imageSize) const {
    Rect r = pointsBox();
    if (r.origin.x < 0) {
        r.size.width += r.origin.x;
        r.origin.x = 0;
    }
    if (r.origin.y < 0) {
        r.size.height += r.origin.y;
        r.origin.y = 0;
    }
    if (r.origin.x + r.size.width > imageSize.width) r.size.width = imageSize.width - r.origin.x;
    if (r.origin.y + r.size.height > imageSize.height) r.size.height = imageSize.height - r.origin.y;
    return r;
}

Rect FaceLandMark::getLargeBoundingBoxWithImageSize(core::Size2D imageSize) const {
    const Rect r = clampedBoundingBox(imageSize);
    Rect large{{std::floor(std::max(r.origin.x - 2 * r.size.width, 0.0)),
                std::floor(std::max(r.origin.y - 1.5 * r.size.height, 0.0))},
               {5 * r.size.width, 5 * r.size.height}};
    if (large.origin.x + large.size.width > imageSize.width) large.size.width = imageSize.width - large.origin.x;
    if (large.origin.y + large.size.height > imageSize.height) large.size.height = imageSize.height - large.origin.y;
    return large;
}

Rect FaceLandMark::getMidLargeBoundingBoxWithImageSize(core::Size2D imageSize) const {
    const Rect r = clampedBoundingBox(imageSize);
    Rect mid{{std::trunc(std::max(r.origin.x - r.size.width, 0.0)), std::trunc(std::max(r.origin.y - r.size.height, 0.0))},
             {std::trunc(2 * r.size.width), std::trunc(2.5 * r.size.height)}};
    if (mid.origin.x + mid.size.width > imageSize.width) mid.size.width = std::trunc(imageSize.width - mid.origin.x);
    if (mid.origin.y + mid.size.height > imageSize.height) mid.size.height = std::trunc(imageSize.height - mid.origin.y);
    return mid;
}

void FaceLandMark::adjustLipPoints() {
    boundingBox_ = zoomingEnlargement(getBoundingBox());
    auto move = [this](int moved, int from, double factor) {
        setPoint(moved, beyond(pointAtIndex(from), pointAtIndex(moved), factor));
    };
    for (auto [moved, from] : {std::pair{39, 44}, {38, 44}, {37, 41}, {36, 45}, {35, 45}}) move(moved, from, 1.15);
    for (auto [moved, from] : {std::pair{42, 28}, {40, 30}, {43, 32}}) move(moved, from, 1.25);
    for (auto [moved, from] : {std::pair{2, 4}, {3, 5}, {10, 12}, {9, 11}}) move(moved, from, 1.2);
    addEyeExtensionPoints();
    for (auto [a, b] : {std::pair{35, 45}, {36, 45}, {41, 37}, {44, 38}, {44, 39}, {28, 42}, {30, 40}, {32, 43}})
        maxLipDistance_ = std::max(maxLipDistance_, distance(pointAtIndex(a), pointAtIndex(b)));
    core::log("Max Lip height: " + decimal(maxLipDistance_));
}

LandMarkPointType FaceLandMark::pointType(int index) const {
    if (index >= 0 && index <= 5) return LandMarkPointType::LeftEyeType;
    if (index == 6) return LandMarkPointType::LeftEyePupilType;
    if (index >= 7 && index <= 12) return LandMarkPointType::RightEyeType;
    if (index == 13) return LandMarkPointType::RightEyePupilType;
    if (index >= 26 && index <= 45) return LandMarkPointType::LipType;
    if (index == 76 || index == 77) return LandMarkPointType::LeftEyeType;
    if (index == 78 || index == 79) return LandMarkPointType::RightEyeType;
    return LandMarkPointType::NONE;
}

void FaceLandMark::addEyeExtensionPoints() {
    const Point m1 = midpoint(pointAtIndex(4), pointAtIndex(5)), n1 = midpoint(pointAtIndex(2), pointAtIndex(3));
    const Point m2 = midpoint(pointAtIndex(11), pointAtIndex(12)), n2 = midpoint(pointAtIndex(9), pointAtIndex(10));
    const Point q1 = beyond(m1, n1, 1.1), q3 = beyond(m2, n2, 1.1);
    for (const Point& q : {q1, beyond(q1, m1, 1.1), q3, beyond(q3, m2, 1.1)}) addPoint(q);
}

}  // namespace pellix
