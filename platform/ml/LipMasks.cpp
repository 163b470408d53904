#include "platform/ml/LipMasks.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ml/GrabCut.hpp"

namespace pellix::ml {
namespace {

constexpr double kBandShare = 0.06;      // of the mouth width: the undecided band around the lips
constexpr double kCoreShare = 0.02;      // of the mouth width: erosion that leaves the sure lip
constexpr double kMinimumOverlap = 0.5;  // intersection over union with the polygons
constexpr int kLipGrabCutIterations = 3;
// GrabCut runs where the mouth is at most this wide: enough for the lips' shape, and its cost
// stays bounded however large the picture.
constexpr double kWidestMouth = 96;
constexpr double kDecisionSmoothing = 2;  // GrabCut's pixels: the sigma its decision is smoothed by

cv::Mat disk(int radius) { return cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * radius + 1, 2 * radius + 1}); }

double overlap(const cv::Mat& a, const cv::Mat& b) {
    const int both = cv::countNonZero(a & b), either = cv::countNonZero(a | b);
    return either ? double(both) / either : 0;
}

// GrabCut's decision for the seeds of a part of the picture, run at `scale` and brought back.
core::Result<cv::Mat> grabCutScaled(const cv::Mat& colour, const cv::Mat& labels, double scale) {
    if (scale >= 1) return grabCut(colour, labels, kLipGrabCutIterations);
    const cv::Size size(std::max(1, int(std::lround(colour.cols * scale))),
                        std::max(1, int(std::lround(colour.rows * scale))));
    cv::Mat smallColour, smallLabels;
    cv::resize(colour, smallColour, size, 0, 0, cv::INTER_AREA);
    cv::resize(labels, smallLabels, size, 0, 0, cv::INTER_NEAREST);
    auto decided = grabCut(smallColour, smallLabels, kLipGrabCutIterations);
    if (!decided) return decided;
    // Smoothed over a few of its own pixels before it is brought back: thresholded as it is, the
    // decision's outline is the staircase of its coarse pixels, which a lip colour shows as steps.
    cv::Mat smooth, back;
    cv::GaussianBlur(*decided, smooth, {0, 0}, kDecisionSmoothing);
    cv::resize(smooth, back, colour.size(), 0, 0, cv::INTER_LINEAR);
    return cv::Mat(back >= 128);
}

// Where GrabCut decides: the lips' box widened by two bands, inside the picture; empty without lips.
cv::Rect decidedArea(const cv::Mat& lips, int band) {
    const cv::Rect box = cv::boundingRect(lips);
    if (box.empty()) return box;
    return cv::Rect(box.x - 2 * band, box.y - 2 * band, box.width + 4 * band, box.height + 4 * band) &
           cv::Rect(0, 0, lips.cols, lips.rows);
}

int bandOf(const FaceRegions& face) { return std::max(1, int(std::lround(kBandShare * face.mouthWidth()))); }

// GrabCut's lip decision around the lips, or none when it has nothing to work with.
std::optional<cv::Mat> refined(const cv::Mat& colour, const cv::Mat& alpha, const cv::Mat& lips,
                               const cv::Mat& interior, int band, int core, double scale) {
    const cv::Rect area = decidedArea(lips, band);
    if (area.empty()) return std::nullopt;

    const cv::Mat lipsHere = lips(area);
    cv::Mat labels(area.size(), CV_8U, cv::Scalar(cv::GC_BGD)), grown, sure, sureInside;
    cv::dilate(lipsHere, grown, disk(band));
    labels.setTo(cv::GC_PR_BGD, grown);
    labels.setTo(cv::GC_PR_FGD, lipsHere);
    cv::erode(lipsHere, sure, disk(core));
    labels.setTo(cv::GC_FGD, sure);
    cv::erode(interior(area), sureInside, disk(band));
    labels.setTo(cv::GC_BGD, sureInside);
    labels.setTo(cv::GC_BGD, alpha(area) == 0);

    auto decided = grabCutScaled(colour(area), labels, scale);
    if (!decided) return std::nullopt;
    cv::Mat whole = cv::Mat::zeros(lips.size(), CV_8U);
    decided->copyTo(whole(area));
    return whole;
}

}  // namespace

LipMasks LipMasks::of(const cv::Mat& colour, const cv::Mat& alpha, const FaceRegions& face) {
    const cv::Size size = colour.size();
    LipMasks polygons{polygonMask(size, face.upperLip()), polygonMask(size, face.lowerLip())};
    const cv::Mat lips = polygons.upper | polygons.lower;
    const int band = bandOf(face);
    const int core = std::max(1, int(std::lround(kCoreShare * face.mouthWidth())));

    const double scale = kWidestMouth / std::max(1.0f, face.mouthWidth());
    const auto decided = refined(colour, alpha, lips, polygonMask(size, face.mouthInterior()), band, core, scale);
    if (!decided || overlap(*decided, lips) < kMinimumOverlap) return polygons;

    // Each refined pixel goes to the lip it is nearer to; inside a polygon that distance is 0.
    cv::Mat toUpper, toLower;
    cv::distanceTransform(~polygons.upper, toUpper, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    cv::distanceTransform(~polygons.lower, toLower, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    const cv::Mat upperSide = toUpper <= toLower;
    // A thin lip of the skin's colour can lose most of itself to the other lip's fit: each lip
    // refined that far from its own polygon keeps its polygon.
    const auto kept = [](const cv::Mat& refinedLip, const cv::Mat& polygon) {
        return overlap(refinedLip, polygon) < kMinimumOverlap ? polygon : refinedLip;
    };
    return {kept(*decided & upperSide, polygons.upper), kept(*decided & ~upperSide, polygons.lower)};
}

cv::Rect LipMasks::reach(cv::Size size, const FaceRegions& face) {
    return decidedArea(polygonMask(size, face.upperLip()) | polygonMask(size, face.lowerLip()), bandOf(face));
}

}  // namespace pellix::ml
