#include "platform/ml/OwnHead.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/core/Parallel.hpp"

namespace pellix::ml {
namespace {

constexpr float kHairLevel = 0.5f;
constexpr double kRimShare = 0.04;  // of the face width: the soft rim kept around the hair
constexpr double kLargestHole = 0.35;  // side of the largest hole filled, of the face width
constexpr double kGap = 0.2;           // of the face width: gaps between locks this narrow are hair
// Hair found above the brows outside the head is dropped where it is green (a* below this) and
// greener than the head's hair by this much: leaves behind the head, not hair.
constexpr double kGreenest = 0, kGreenerThanHair = 4;

struct Head {
    cv::Point2f centre;
    float size;
};

Head headOf(const FaceRegions& face) { return {face.headEllipse().center, face.faceWidth()}; }

// The pixels a head is nearer to (in their own sizes) than another head are one side of a circle
// (for heads of one size, a straight line). True when that side can hold no pixel of the frame:
// the other face is too far away to matter.
bool outOfReach(const Head& own, const Head& other, cv::Size size) {
    // Points p where |p − other| / other.size < |p − own| / own.size: with k = other.size / own.size,
    // |p − other|² < k² |p − own|², the inside (k < 1) or the outside (k > 1) of a circle.
    const double k2 = double(other.size) * other.size / (double(own.size) * own.size);
    if (std::abs(1 - k2) < 1e-6) return false;
    const cv::Point2d o(own.centre), g(other.centre);
    const cv::Point2d centre = (g - k2 * o) * (1 / (1 - k2));
    const double radius = std::sqrt(k2) * cv::norm(g - o) / std::abs(1 - k2);
    // The frame's nearest and farthest points from the circle's centre.
    const double nearX = std::clamp(centre.x, 0.0, double(size.width)), nearY = std::clamp(centre.y, 0.0, double(size.height));
    const double nearest = std::hypot(centre.x - nearX, centre.y - nearY);
    const double farX = std::max(std::abs(centre.x), std::abs(centre.x - size.width));
    const double farY = std::max(std::abs(centre.y), std::abs(centre.y - size.height));
    const double farthest = std::hypot(farX, farY);
    return k2 < 1 ? nearest >= radius : farthest <= radius;
}

// Where the first face's head is nearer (in its own size) than every other face's head.
cv::Mat territory(cv::Size size, const Head& own, const std::vector<Head>& others) {
    cv::Mat mine(size, CV_8U, cv::Scalar(255));
    std::vector<Head> near;
    for (const Head& other : others)
        if (!outOfReach(own, other, size)) near.push_back(other);
    if (near.empty()) return mine;
    const float ownScale = 1 / (own.size * own.size);
    core::parallelFor(0, size.height, 16, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto* out = mine.ptr<std::uint8_t>(y);
            for (int x = 0; x < size.width; ++x) {
                const float dx = x - own.centre.x, dy = y - own.centre.y;
                const float ownDistance = (dx * dx + dy * dy) * ownScale;
                for (const Head& other : near) {
                    const float ox = x - other.centre.x, oy = y - other.centre.y;
                    if ((ox * ox + oy * oy) / (other.size * other.size) < ownDistance) {
                        out[x] = 0;
                        break;
                    }
                }
            }
        }
    });
    return mine;
}

// The holes of a mask that do not reach the frame's border and are smaller than `largest` pixels.
cv::Mat smallHoles(const cv::Mat& mask, int largest) {
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(~mask, labels, stats, centroids, 4, CV_32S);
    std::vector<std::uint8_t> fill(count, 0);
    for (int i = 1; i < count; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const bool inside = x > 0 && y > 0 && x + w < mask.cols && y + h < mask.rows;
        fill[i] = inside && stats.at<int>(i, cv::CC_STAT_AREA) <= largest ? 255 : 0;
    }
    cv::Mat holes(mask.size(), CV_8U);
    for (int y = 0; y < mask.rows; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        auto* out = holes.ptr<std::uint8_t>(y);
        for (int x = 0; x < mask.cols; ++x) out[x] = fill[label[x]];
    }
    return holes;
}

// The mean Lab colour of a BGR colour sum over `count` pixels.
cv::Vec3f labOfMean(const cv::Vec3d& sum, double count) {
    const cv::Mat mean(1, 1, CV_32FC3, cv::Scalar(sum[0] / count / 255, sum[1] / count / 255, sum[2] / count / 255));
    cv::Mat lab;
    cv::cvtColor(mean, lab, cv::COLOR_BGR2Lab);
    return lab.at<cv::Vec3f>(0, 0);
}

// Dark leaves behind a head look like hair to the network. Above the brows, hair outside the
// head that is green, and greener than the head's own hair, is taken off `kept`.
void dropLeavesAboveHead(cv::Mat& kept, const WorkingFrame& frame, const FaceRegions& face) {
    const cv::Size size = kept.size();
    const cv::Mat head = ellipseMask(size, face.headEllipse());
    const cv::Mat outside = kept & ~head & polygonMask(size, face.aboveBrows(size));
    cv::Mat labels;
    const int count = cv::connectedComponents(outside, labels, 8, CV_32S);
    if (count <= 1) return;
    std::vector<cv::Vec3d> sums(count);
    std::vector<double> areas(count, 0);
    cv::Vec3d hairSum(0, 0, 0);
    double hairArea = 0;
    for (int y = 0; y < size.height; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        const auto* colour = frame.colour.ptr<cv::Vec3b>(y);
        const auto* inHead = head.ptr<std::uint8_t>(y);
        const auto* isKept = kept.ptr<std::uint8_t>(y);
        for (int x = 0; x < size.width; ++x) {
            if (label[x]) sums[label[x]] += cv::Vec3d(colour[x]), ++areas[label[x]];
            else if (inHead[x] && isKept[x]) hairSum += cv::Vec3d(colour[x]), ++hairArea;
        }
    }
    if (hairArea == 0) return;
    const float hairA = labOfMean(hairSum, hairArea)[1];
    std::vector<std::uint8_t> drop(count, 0);
    bool any = false;
    for (int i = 1; i < count; ++i) {
        const float a = labOfMean(sums[i], areas[i])[1];
        drop[i] = a < kGreenest && hairA - a > kGreenerThanHair;
        any |= drop[i] != 0;
    }
    if (!any) return;
    for (int y = 0; y < size.height; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        auto* out = kept.ptr<std::uint8_t>(y);
        for (int x = 0; x < size.width; ++x)
            if (drop[label[x]]) out[x] = 0;
    }
}

}  // namespace

cv::Mat ownHeadHair(const cv::Mat& hair, const WorkingFrame& frame, const FaceRegions& face, const cv::Mat& skin) {
    const cv::Size size = hair.size();
    std::vector<Head> others;
    for (std::size_t i = 1; i < frame.faces.size(); ++i)
        if (const auto other = FaceRegions::of(frame.faces[i], size)) others.push_back(headOf(*other));
    const cv::Mat mine = territory(size, headOf(face), others);

    cv::Mat labels;
    // Where the network finds skin likelier than hair (a bald head in shadow), it is skin.
    cv::Mat likely = (hair >= kHairLevel) & mine;
    if (!skin.empty()) likely &= hair > skin;
    const int count = cv::connectedComponents(likely, labels, 8, CV_32S);
    // Components reaching into the head ellipse grow from this head.
    std::vector<std::uint8_t> keep(count, 0);
    const cv::Mat anchor = ellipseMask(size, face.headEllipse());
    for (int y = 0; y < size.height; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        const auto* inside = anchor.ptr<std::uint8_t>(y);
        for (int x = 0; x < size.width; ++x)
            if (inside[x] && label[x]) keep[label[x]] = 255;
    }
    cv::Mat kept(size, CV_8U);
    for (int y = 0; y < size.height; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        auto* out = kept.ptr<std::uint8_t>(y);
        for (int x = 0; x < size.width; ++x) out[x] = keep[label[x]];
    }
    dropLeavesAboveHead(kept, frame, face);
    const double largestHole = kLargestHole * face.faceWidth();
    const int gap = std::max(3, int(kGap * face.faceWidth()) | 1);
    // Closed at half size (the gaps are coarse, and a wide closing costs). Nothing lies beyond the
    // frame's border: hair reaching it must not close over the background.
    cv::Mat half, closed;
    cv::resize(kept, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    const int halfGap = std::max(3, (gap / 2) | 1);
    cv::morphologyEx(half >= 128, half, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, {halfGap, halfGap}), cv::Point(-1, -1), 1,
                     cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::resize(half, closed, size, 0, 0, cv::INTER_NEAREST);
    cv::Mat holes = (smallHoles(kept, int(largestHole * largestHole)) | (closed & ~kept)) & frame.alpha;
    if (!skin.empty()) holes &= skin < kHairLevel;

    const int rim = std::max(1, int(std::lround(kRimShare * face.faceWidth())));
    cv::dilate(kept, kept, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * rim + 1, 2 * rim + 1}));
    cv::Mat own = cv::Mat::zeros(size, CV_32F);
    hair.copyTo(own, kept & mine);
    own.setTo(1, holes & mine);
    return own;
}

}  // namespace pellix::ml
