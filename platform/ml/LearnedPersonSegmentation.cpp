#include <opencv2/imgproc.hpp>

#include "platform/ml/Backends.hpp"
#include "platform/ml/FaceRegions.hpp"
#include "platform/ml/WholePicturePlanes.hpp"

namespace pellix::ml {
namespace {

constexpr float kPerson = 0.5f;  // skin, clothes or hair at least this likely
// Without faces to tell people from things, specks below this share of the frame are dropped.
constexpr double kSmallestPart = 0.002;

// The faces, and the necks under them, are people whatever the network says.
cv::Mat facesAndNecks(cv::Size frame, cv::Size input, const std::vector<FaceHint>& hints) {
    cv::Mat mask = cv::Mat::zeros(frame, CV_8U);
    const double sx = double(frame.width) / input.width, sy = double(frame.height) / input.height;
    for (FaceHint hint : hints) {
        for (core::Point2D& p : hint.landmarks68) p = {(p.x + 0.5) * sx - 0.5, (p.y + 0.5) * sy - 0.5};
        if (const auto face = FaceRegions::of(hint, frame)) {
            fillPolygon(mask, face->face(), cv::Scalar(255));
            fillPolygon(mask, face->neck(), cv::Scalar(255));
        }
    }
    return mask;
}

// The connected parts of `person` that touch `anchors`, or, without anchors, those that are
// not specks.
cv::Mat partsKept(const cv::Mat& person, const cv::Mat& anchors, bool haveAnchors) {
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(person, labels, stats, centroids, 8, CV_32S);
    std::vector<bool> keep(count, false);
    if (haveAnchors) {
        for (int y = 0; y < labels.rows; ++y) {
            const auto* label = labels.ptr<std::int32_t>(y);
            const auto* anchor = anchors.ptr<std::uint8_t>(y);
            for (int x = 0; x < labels.cols; ++x)
                if (anchor[x]) keep[label[x]] = true;
        }
    } else {
        const double smallest = kSmallestPart * person.total();
        for (int i = 1; i < count; ++i) keep[i] = stats.at<int>(i, cv::CC_STAT_AREA) >= smallest;
    }
    keep[0] = false;
    cv::Mat kept = cv::Mat::zeros(person.size(), CV_8U);
    for (int y = 0; y < labels.rows; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        auto* out = kept.ptr<std::uint8_t>(y);
        for (int x = 0; x < labels.cols; ++x) out[x] = keep[label[x]] ? 255 : 0;
    }
    return kept;
}

}  // namespace

core::Result<cv::Mat> LearnedPersonSegmentation::segment(const ModelInput& input) const {
    auto planes = wholePicturePlanes(input, *network_);
    if (!planes) return core::Error{planes.error()};
    const cv::Size frame = planes->skin.size();
    cv::Mat likely = cv::max(cv::max(planes->skin, planes->clothes), planes->hair) >= kPerson;
    const cv::Mat anchors = facesAndNecks(frame, input.premultiplied.size(), input.faces);
    const bool haveAnchors = cv::countNonZero(anchors) > 0;
    cv::Mat person = partsKept(likely | anchors, anchors, haveAnchors);
    cv::Mat labels = cv::Mat::zeros(frame, CV_32S);
    labels.setTo(personClass, person);
    return labels;
}

}  // namespace pellix::ml
