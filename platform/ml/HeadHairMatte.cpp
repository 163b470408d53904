#include "platform/ml/HeadHairMatte.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ml/GrabCut.hpp"
#include "platform/ml/Texture.hpp"

namespace pellix::ml {
namespace {

constexpr float kSeedDeltaE = 18;          // hair seeds differ at least this much from the skin…
constexpr float kSeedDeviations = 3;       // …and this many of the skin's own deviations
constexpr float kHighlight = 12;           // L* above the skin's: a shine on skin, not hair
constexpr float kBusier = 1.5f;            // hair seeds are this much busier than the nose (not a plain wall)
constexpr float kLeastTint = -1;           // a* and b* of hair: not green (leaves) nor blue (sky)
constexpr double kHeadTextureWindow = 0.06;    // of the face width
constexpr double kMinimumSeedShare = 0.25;  // of the seed band, below which the head is bald
constexpr float kHeadMargin = 1.25f;       // beyond the head grown by this, nothing is its hair
constexpr double kHeadForeheadLift = 0.6;      // nose lengths: the forehead band kept as skin
constexpr int kHeadGrabCutIterations = 4;
constexpr double kFeatherShare = 0.01;  // feather sigma, of the longer side

// Brighter than the skin and no more coloured: light on skin (a bald scalp's shine).
cv::Mat highlights(const FaceScene& scene) {
    std::vector<cv::Mat> lab;
    cv::split(scene.lab, lab);
    cv::Mat chroma;
    cv::magnitude(lab[1], lab[2], chroma);
    const cv::Vec3f skin = scene.skin.mean();
    const float skinChroma = std::hypot(skin[1], skin[2]);
    return (lab[0] > skin[0] + kHighlight) & (chroma < skinChroma);
}

}  // namespace

core::Result<cv::Mat> headHairMatte(const FaceScene& scene) {
    const cv::Mat& alpha = scene.frame.alpha;
    const cv::Size size = alpha.size();
    const cv::RotatedRect head = scene.face.headEllipse();

    const cv::Mat band = polygonMask(size, scene.face.hairSeedBand());
    const float farFromSkin = std::max(kSeedDeltaE, kSeedDeviations * scene.skin.deviation());
    const cv::Mat unlikeSkin = scene.skinDistance > farFromSkin;
    std::vector<cv::Mat> lab;
    cv::split(scene.lab, lab);
    const cv::Mat& lightness = lab[0];
    const cv::Mat busy = localTexture(lightness, std::max(3, int(kHeadTextureWindow * scene.face.faceWidth()) | 1));
    const float skinBusy = std::max(medianOver(busy, polygonMask(size, scene.face.nose()) & alpha, 1), 0.5f);
    cv::Mat seeds = band & unlikeSkin & ~highlights(scene) & (busy > kBusier * skinBusy) & (lab[1] > kLeastTint) &
                    (lab[2] > kLeastTint) & (alpha > 0);
    const int speck = std::max(3, int(0.04 * scene.face.faceWidth()) | 1);
    cv::morphologyEx(seeds, seeds, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, {speck, speck}));
    const int seedCount = cv::countNonZero(seeds);
    if (seedCount == 0 || seedCount < kMinimumSeedShare * cv::countNonZero(band))
        return cv::Mat(cv::Mat::zeros(size, CV_32F));

    // Hair lies on the head and falls beside the face; what lies further out is not this face's.
    cv::Mat labels(size, CV_8U, cv::Scalar(cv::GC_BGD));
    labels.setTo(cv::GC_PR_BGD, ellipseMask(size, cv::RotatedRect(head.center, head.size * kHeadMargin, head.angle)));
    labels.setTo(cv::GC_PR_FGD, ellipseMask(size, head));
    for (const Polygon& zone : scene.face.longHairZones()) fillPolygon(labels, zone, cv::Scalar(cv::GC_PR_FGD));
    labels.setTo(cv::GC_FGD, seeds);
    // The face and a forehead of skin are not hair; hair over the forehead (a fringe) may be.
    // Head hair may fall beside the neck but not in front of the throat, where a beard and dark
    // collars would otherwise join it.
    labels.setTo(cv::GC_BGD, polygonMask(size, scene.face.foreheadBand(kHeadForeheadLift)) & ~unlikeSkin);
    fillPolygon(labels, scene.face.face(), cv::Scalar(cv::GC_BGD));
    fillPolygon(labels, scene.face.neck(), cv::Scalar(cv::GC_BGD));
    for (std::size_t i = 1; i < scene.frame.faces.size(); ++i)
        if (const auto other = FaceRegions::of(scene.frame.faces[i], size))
            fillPolygon(labels, other->skin(), cv::Scalar(cv::GC_BGD));
    labels.setTo(cv::GC_BGD, alpha == 0);

    auto decided = grabCut(scene.frame.colour, labels, kHeadGrabCutIterations);
    if (!decided) return core::Error{decided.error()};
    cv::Mat matte;
    decided->convertTo(matte, CV_32F, 1.0 / 255);
    cv::GaussianBlur(matte, matte, cv::Size(), kFeatherShare * std::max(size.width, size.height));
    matte.setTo(0, alpha == 0);
    return matte;
}

}  // namespace pellix::ml
