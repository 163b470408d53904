/*
 * Separates a person from the background with GrabCut, started from a map of seed labels. segment
 * fits the input to a working frame and keeps the faces that yield regions. With at least one, the
 * seeds are drawn around the faces and the bodies below them; with none, from a central box. The
 * mask that comes back becomes a class map of personClass and 0.
 */
#include <opencv2/imgproc.hpp>

#include "platform/ml/Backends.hpp"
#include "platform/ml/FaceRegions.hpp"
#include "platform/ml/GrabCut.hpp"
#include "platform/ml/WorkingFrame.hpp"

namespace pellix::ml {
namespace {

constexpr int kPersonFrameSide = 256;  // within the model's 513; GrabCut's cost grows with pixels
constexpr int kPersonGrabCutIterations = 5;
constexpr double kBorderShare = 0.02;  // of the longer side
constexpr float kCentralShare = 0.8f;

// The margin is certain background, the middle only probable person, so GrabCut may still reject
// it. A 250 by 200 frame gets a 200 by 160 box at (25, 20).
cv::Mat seedsWithoutFaces(cv::Size size) {
    cv::Mat labels(size, CV_8U, cv::Scalar(cv::GC_BGD));
    const cv::Size2f inner(size.width * kCentralShare, size.height * kCentralShare);
    const cv::Rect central(
        cv::Point(cvRound((size.width - inner.width) / 2), cvRound((size.height - inner.height) / 2)),
        cv::Size(cvRound(inner.width), cvRound(inner.height)));
    labels(central & cv::Rect(cv::Point(), size)).setTo(cv::GC_PR_FGD);
    return labels;
}

// Later labels overwrite earlier ones: probable background, probable bodies, certain faces and
// necks, then the certain border.
cv::Mat seedsFromFaces(cv::Size size, const std::vector<FaceRegions>& faces) {
    cv::Mat labels(size, CV_8U, cv::Scalar(cv::GC_PR_BGD));
    cv::Mat bodies = cv::Mat::zeros(size, CV_8U);
    const cv::Rect picture(cv::Point(), size);
    for (const FaceRegions& face : faces) {
        const cv::Rect2f box = face.bounds();
        const float centre = box.x + box.width / 2, top = box.y - 0.8f * face.faceHeight();
        const float half = 2.2f * face.faceWidth();
        // The box runs to the bottom of the frame and may stick out at the other sides, so it is
        // clipped before use.
        const cv::Rect body(cv::Point(cvFloor(centre - half), cvFloor(top)),
                            cv::Point(cvCeil(centre + half), size.height));
        bodies(body & picture).setTo(255);
    }
    labels.setTo(cv::GC_PR_FGD, bodies);
    for (const FaceRegions& face : faces) {
        fillPolygon(labels, face.face(), cv::Scalar(cv::GC_FGD));
        const cv::Point2f chin = face.chin();
        const float half = 0.3f * face.faceWidth();
        const cv::Rect neck(cv::Point(cvFloor(chin.x - half), cvFloor(chin.y)),
                            cv::Point(cvCeil(chin.x + half), cvCeil(chin.y + 0.5f * face.faceHeight())));
        labels(neck & picture).setTo(cv::GC_FGD);
    }
    cv::Mat border = borderMask(size, kBorderShare);
    // Bodies reach the frame's bottom edge, so the border is certain background only outside them;
    // otherwise it would cut them off there.
    border.setTo(0, bodies);
    labels.setTo(cv::GC_BGD, border);
    return labels;
}

}  // namespace

core::Result<cv::Mat> ClassicalPersonSegmentation::segment(const ModelInput& input) const {
    const WorkingFrame frame = WorkingFrame::fit(input, kPersonFrameSide);
    std::vector<FaceRegions> faces;
    for (const FaceHint& hint : frame.faces)
        if (auto face = FaceRegions::of(hint, frame.colour.size())) faces.push_back(*face);
    const cv::Size size = frame.colour.size();
    auto person =
        grabCut(frame.colour, faces.empty() ? seedsWithoutFaces(size) : seedsFromFaces(size, faces), kPersonGrabCutIterations);
    if (!person) return person;
    cv::Mat labels = cv::Mat::zeros(size, CV_32S);
    labels.setTo(personClass, *person);
    return labels;
}

}  // namespace pellix::ml
