#include "platform/ml/NetworkWindow.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ml/PictureMemo.hpp"
#include "platform/ml/WorkingFrame.hpp"

namespace pellix::ml {

namespace {

// The network takes a square picture. A window much longer than wide stretched to that square
// shows it faces and hair of a shape it never learned, and it loses strands beside the face: such
// a window is shown with the picture around it, as a square where the picture allows, and only
// its own part of the answer is kept. A window this near to square is shown as it is.
constexpr double kMostStretch = 1.35;

cv::Rect shownAround(const cv::Rect& window, cv::Size picture) {
    const int longer = std::max(window.width, window.height), shorter = std::min(window.width, window.height);
    if (longer <= kMostStretch * shorter) return window;
    const cv::Rect square(window.x - (longer - window.width) / 2, window.y - (longer - window.height) / 2, longer, longer);
    return (square & cv::Rect(cv::Point(), picture)) | window;
}

// The part of planes over `shown` that lies over `window` (inside it), at the network's side.
SkinHairPlanes windowOf(const SkinHairPlanes& planes, const cv::Rect& shown, const cv::Rect& window) {
    const double sx = double(SkinHairNetwork::kSide) / shown.width, sy = double(SkinHairNetwork::kSide) / shown.height;
    const cv::Rect part = cv::Rect(cv::Point(int(std::lround((window.x - shown.x) * sx)), int(std::lround((window.y - shown.y) * sy))),
                                   cv::Point(int(std::lround((window.br().x - shown.x) * sx)),
                                             int(std::lround((window.br().y - shown.y) * sy)))) &
                          cv::Rect(0, 0, SkinHairNetwork::kSide, SkinHairNetwork::kSide);
    const cv::Size side(SkinHairNetwork::kSide, SkinHairNetwork::kSide);
    SkinHairPlanes out;
    cv::resize(planes.skin(part), out.skin, side, 0, 0, cv::INTER_LINEAR);
    cv::resize(planes.clothes(part), out.clothes, side, 0, 0, cv::INTER_LINEAR);
    cv::resize(planes.hair(part), out.hair, side, 0, 0, cv::INTER_LINEAR);
    return out;
}

}  // namespace

core::Result<SkinHairPlanes> networkPlanesOver(const ModelInput& input, const cv::Rect& window,
                                               const SkinHairNetwork& network) {
    const cv::Rect shown = shownAround(window, input.premultiplied.size());
    const auto run = [&]() -> core::Result<SkinHairPlanes> {
        const ModelInput part{input.premultiplied(shown), {}, nullptr, {}};
        const int side = std::min(SkinHairNetwork::kSide, std::max(shown.width, shown.height));
        return network.planes(WorkingFrame::fit(part, side).colour);
    };
    auto planes = input.memo ? input.memo->networkPlanes(input.premultiplied, shown, run) : run();
    if (!planes || shown == window) return planes;
    return windowOf(*planes, shown, window);
}

cv::Mat planeOnFrame(const cv::Mat& plane, const cv::Rect& window, cv::Size input, cv::Size frame) {
    const double sx = double(frame.width) / input.width, sy = double(frame.height) / input.height;
    const cv::Rect placed =
        cv::Rect(cv::Point(int(std::lround(window.x * sx)), int(std::lround(window.y * sy))),
                 cv::Point(int(std::lround(window.br().x * sx)), int(std::lround(window.br().y * sy)))) &
        cv::Rect(cv::Point(), frame);
    cv::Mat out = cv::Mat::zeros(frame, CV_32F);
    if (!placed.empty()) {
        cv::Mat into = out(placed);
        cv::resize(plane, into, placed.size(), 0, 0, cv::INTER_LINEAR);
    }
    return out;
}

}  // namespace pellix::ml
