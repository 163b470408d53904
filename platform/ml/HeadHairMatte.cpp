#include "platform/ml/HeadHairMatte.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ml/GrabCut.hpp"

namespace pellix::ml {
namespace {

constexpr float kSeedDeltaE = 18;           // hair seeds differ at least this much from the skin…
constexpr float kSeedDeviations = 3;        // …and this many of the skin's own deviations
constexpr double kMinimumSeedShare = 0.02;  // of the band, below which there is no hair to follow
constexpr double kBorderShare = 0.02;       // width of the background border, of the longer side
constexpr float kHeadMargin = 1.2f;         // the border is background outside the head grown by this
constexpr int kIterations = 2;
constexpr double kFeatherShare = 0.01;  // feather sigma, of the longer side

cv::Mat borderAwayFromHead(cv::Size size, const cv::RotatedRect& head) {
    cv::Mat border = borderMask(size, kBorderShare);
    border.setTo(0, ellipseMask(size, cv::RotatedRect(head.center, head.size * kHeadMargin, head.angle)));
    return border;
}

}  // namespace

core::Result<cv::Mat> headHairMatte(const FaceScene& scene) {
    const cv::Mat& alpha = scene.frame.alpha;
    const cv::Size size = alpha.size();
    const cv::RotatedRect head = scene.face.headEllipse();

    const cv::Mat band = polygonMask(size, scene.face.hairSeedBand());
    const float farFromSkin = std::max(kSeedDeltaE, kSeedDeviations * scene.skin.deviation());
    const cv::Mat seeds = band & (scene.skinDistance > farFromSkin) & (alpha > 0);
    const int seedCount = cv::countNonZero(seeds);
    if (seedCount == 0 || seedCount < kMinimumSeedShare * cv::countNonZero(band))
        return cv::Mat(cv::Mat::zeros(size, CV_32F));

    cv::Mat labels(size, CV_8U, cv::Scalar(cv::GC_PR_BGD));
    labels.setTo(cv::GC_PR_FGD, ellipseMask(size, head));
    labels.setTo(cv::GC_FGD, seeds);
    // Head hair may fall beside the neck but not in front of the throat, where a beard and
    // dark collars would otherwise join it.
    fillPolygon(labels, scene.face.face(), cv::Scalar(cv::GC_BGD));
    fillPolygon(labels, scene.face.neck(), cv::Scalar(cv::GC_BGD));
    labels.setTo(cv::GC_BGD, borderAwayFromHead(size, head));
    labels.setTo(cv::GC_BGD, alpha == 0);

    auto decided = grabCut(scene.frame.colour, labels, kIterations);
    if (!decided) return core::Error{decided.error()};
    cv::Mat matte;
    decided->convertTo(matte, CV_32F, 1.0 / 255);
    cv::GaussianBlur(matte, matte, cv::Size(), kFeatherShare * std::max(size.width, size.height));
    matte.setTo(0, alpha == 0);
    return matte;
}

}  // namespace pellix::ml
