#include "platform/ml/HairEvidence.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ml/NetworkWindow.hpp"
#include "platform/ml/OwnHead.hpp"
#include "platform/ml/PictureMemo.hpp"

namespace pellix::ml {
namespace {

// The part of the input the network looks at, in face widths around the face: the head with
// room above it and the shoulders where long hair falls. The network was trained on portraits,
// so it sees a face best at that framing whatever crop it is given.
constexpr float kWindowSide = 1.5f, kWindowAbove = 1.3f, kWindowBelow = 1.4f;
constexpr double kRimShare = 0.03;  // of the face width

cv::Rect networkWindow(const FaceRegions& face, cv::Size picture) {
    const cv::Rect2f bounds = face.bounds();
    const float width = face.faceWidth(), middle = bounds.x + bounds.width / 2;
    const cv::Point topLeft(int(std::floor(middle - kWindowSide * width)),
                            int(std::floor(bounds.y - kWindowAbove * width)));
    const cv::Point bottomRight(int(std::ceil(middle + kWindowSide * width)),
                                int(std::ceil(bounds.br().y + kWindowBelow * width)));
    return cv::Rect(topLeft, bottomRight) & cv::Rect(cv::Point(), picture);
}

// The hair of the face's own head; a beard is the facial-hair detector's business, so nothing
// inside the lower face is head hair.
cv::Mat headHairOf(const cv::Mat& hair, const FaceScene& scene, const cv::Mat& skin) {
    cv::Mat own = ownHeadHair(hair, scene.frame, scene.face, skin);
    fillPolygon(own, scene.face.lowerFace(), cv::Scalar(0));
    return own;
}

core::Result<HairEvidence> learned(const ModelInput& input, const FaceScene& scene, const SkinHairNetwork& network) {
    const cv::Size inputSize = input.premultiplied.size();
    const auto face = FaceRegions::of(input.faces.front(), inputSize);
    if (!face) return HairEvidence{cv::Mat::zeros(scene.frame.alpha.size(), CV_32F), cv::Mat()};
    const cv::Rect window = networkWindow(*face, inputSize);
    if (window.empty()) return HairEvidence{cv::Mat::zeros(scene.frame.alpha.size(), CV_32F), cv::Mat()};
    auto planes = networkPlanesOver(input, window, network);
    if (!planes) return core::Error{planes.error()};
    const cv::Size frame = scene.frame.alpha.size();
    cv::Mat hair = planeOnFrame(planes->hair, window, inputSize, frame);
    cv::Mat skin = planeOnFrame(planes->skin, window, inputSize, frame);
    // What was taken out (the head hair, for the beard pass) leaves its soft rim: not hair either.
    cv::Mat removed = scene.frame.alpha == 0;
    if (cv::countNonZero(removed)) {
        const int rim = 2 * std::max(1, int(std::lround(kRimShare * scene.face.faceWidth()))) + 1;
        cv::dilate(removed, removed, cv::getStructuringElement(cv::MORPH_ELLIPSE, {rim, rim}));
        hair.setTo(0, removed);
    }
    return HairEvidence{headHairOf(hair, scene, skin), skin};
}

}  // namespace

core::Result<HairEvidence> hairEvidence(const ModelInput& input, const FaceScene& scene,
                                        const SkinHairNetwork* network) {
    if (network) return learned(input, scene, *network);
    auto matte = headHairMatte(scene, input.memo);
    if (!matte) return core::Error{matte.error()};
    return HairEvidence{headHairOf(*matte, scene, cv::Mat()), cv::Mat()};
}

}  // namespace pellix::ml
