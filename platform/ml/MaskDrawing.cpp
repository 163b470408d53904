/*
 * Draws masks into 8-bit images, and grows, bounds and queries such masks. polygonMask goes
 * through fillPolygon, and dilatedAround through grownInside to limit its work to the set pixels.
 * The functions share no state; those that return a mask allocate a new one, while fillPolygon
 * draws into the caller's.
 */
#include "platform/ml/MaskDrawing.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace pellix::ml {
namespace {
// Vertices go to OpenCV as integers in steps of 1/16 pixel: x = 10.3 becomes cvRound(164.8) = 165,
// which is read back as 10.3125.
constexpr int kFractionBits = 4;
}

void fillPolygon(cv::Mat& target, const Polygon& polygon, const cv::Scalar& value) {
    // Fewer than three vertices enclose no area, so the target stays as it was.
    if (polygon.size() < 3) return;
    std::vector<cv::Point> fixed;
    fixed.reserve(polygon.size());
    for (const cv::Point2f& p : polygon)
        fixed.emplace_back(cvRound(p.x * (1 << kFractionBits)), cvRound(p.y * (1 << kFractionBits)));
    cv::fillPoly(target, std::vector<std::vector<cv::Point>>{fixed}, value, cv::LINE_8, kFractionBits);
}

Polygon scaledAboutCentre(const Polygon& polygon, float factor) {
    if (polygon.empty()) return {};
    cv::Point2f centre(0, 0);
    for (const cv::Point2f& p : polygon) centre += p;
    // This is the mean of the vertices, not of the area: a stretch of outline with densely set
    // points pulls the centre towards it.
    centre *= 1.0f / float(polygon.size());
    Polygon out;
    out.reserve(polygon.size());
    for (const cv::Point2f& p : polygon) out.push_back(centre + (p - centre) * factor);
    return out;
}

cv::Mat polygonMask(cv::Size size, const Polygon& polygon) {
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    fillPolygon(mask, polygon, cv::Scalar(255));
    return mask;
}

cv::Mat ellipseMask(cv::Size size, const cv::RotatedRect& ellipse) {
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    cv::ellipse(mask, ellipse, cv::Scalar(255), cv::FILLED);
    return mask;
}

cv::Mat borderMask(cv::Size size, double share) {
    const int width = std::max(1, int(std::lround(share * std::max(size.width, size.height))));
    cv::Mat border(size, CV_8U, cv::Scalar(255));
    // For 100 × 50 and a share of 0.1, width is 10 and inner is 80 × 30. When twice the width
    // reaches the shorter side, inner is empty and the whole mask stays 255.
    const cv::Rect inner(width, width, size.width - 2 * width, size.height - 2 * width);
    if (!inner.empty()) border(inner).setTo(0);
    return border;
}

cv::Rect grownInside(const cv::Rect& box, int by, cv::Size size) {
    // The intersection clips to the frame; a box that still lies outside after growing gives an
    // empty rectangle.
    return cv::Rect(box.x - by, box.y - by, box.width + 2 * by, box.height + 2 * by) & cv::Rect(cv::Point(), size);
}

cv::Mat dilatedAround(const cv::Mat& mask, int side) {
    cv::Mat grown = cv::Mat::zeros(mask.size(), CV_8U);
    const cv::Rect box = cv::boundingRect(mask);
    if (box.empty()) return grown;
    // Dilating a view reads the pixels around it as a dilation of the whole does; beyond the
    // box grown by the ellipse's reach, nothing is set.
    const cv::Rect around = grownInside(box, side / 2, mask.size());
    // grown(around) already has the size and type of the result, so dilate writes straight into
    // grown's pixels.
    cv::dilate(mask(around), grown(around), cv::getStructuringElement(cv::MORPH_ELLIPSE, {side, side}));
    return grown;
}

std::vector<std::uint8_t> labelsMeeting(const cv::Mat& labels, int count, const cv::Mat& where) {
    std::vector<std::uint8_t> meets(count, 0);
    for (int y = 0; y < labels.rows; ++y) {
        // Labels index `meets` directly, so they must lie in 0…count − 1.
        const auto* label = labels.ptr<std::int32_t>(y);
        const auto* at = where.ptr<std::uint8_t>(y);
        for (int x = 0; x < labels.cols; ++x)
            if (at[x]) meets[label[x]] = 1;
    }
    return meets;
}

}  // namespace pellix::ml
