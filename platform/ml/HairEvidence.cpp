#include "platform/ml/HairEvidence.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/ml/MaskDrawing.hpp"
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
// A window grows by this many face widths on a side its hair reaches, at most this many times.
constexpr float kWindowGrowth = 1.0f;
constexpr int kMostGrowths = 3;
// Hair reaches a side when this many pixels of the frame's band along it are at least this likely.
constexpr int kEdgeBand = 2, kLeastAtEdge = 3;
constexpr float kLikely = 0.5f;

cv::Rect networkWindow(const FaceRegions& face, cv::Size picture) {
    const cv::Rect2f bounds = face.bounds();
    const float width = face.faceWidth(), middle = bounds.x + bounds.width / 2;
    const cv::Point topLeft(int(std::floor(middle - kWindowSide * width)),
                            int(std::floor(bounds.y - kWindowAbove * width)));
    const cv::Point bottomRight(int(std::ceil(middle + kWindowSide * width)),
                                int(std::ceil(bounds.br().y + kWindowBelow * width)));
    return cv::Rect(topLeft, bottomRight) & cv::Rect(cv::Point(), picture);
}

// Below the chin beside the jaw, where long hair falls (CV_8UC1 on a frame of `size`).
cv::Mat fallsBelowChin(const FaceRegions& face, cv::Size size) {
    cv::Mat falls = cv::Mat::zeros(size, CV_8U);
    for (const Polygon& zone : face.longHairZones()) fillPolygon(falls, zone, cv::Scalar(255));
    return falls & polygonMask(size, face.belowChin(size));
}

// The hair of the face's own head. A beard is the facial-hair detector's business, so nothing
// inside the lower face is head hair; but where the network tells hair from beard, long hair that
// falls over the cheeks and runs on past the jaw beside the neck stays hair.
cv::Mat headHairOf(const cv::Mat& hair, const FaceScene& scene, const cv::Mat& skin) {
    cv::Mat own = ownHeadHair(hair, scene.frame, scene.face, skin);
    const cv::Mat lower = polygonMask(own.size(), scene.face.lowerFace());
    if (skin.empty()) {
        own.setTo(0, lower);
        return own;
    }
    const cv::Mat falls = fallsBelowChin(scene.face, own.size());
    cv::Mat labels;
    const int count = cv::connectedComponents((own >= kLikely) & (lower | falls), labels, 8, CV_32S);
    const std::vector<std::uint8_t> falling = labelsMeeting(labels, count, falls);
    for (int y = 0; y < labels.rows; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        const auto* inside = lower.ptr<std::uint8_t>(y);
        auto* out = own.ptr<float>(y);
        for (int x = 0; x < labels.cols; ++x)
            if (inside[x] && !(label[x] && falling[label[x]])) out[x] = 0;
    }
    return own;
}

// The sides of a window (left, top, right, bottom) along which a matte on the frame holds hair,
// leaving out sides on the input's own edge, beyond which there is nothing to see.
std::array<bool, 4> sidesReached(const cv::Mat& matte, const cv::Rect& window, cv::Size input) {
    const cv::Size frame = matte.size();
    const double sx = double(frame.width) / input.width, sy = double(frame.height) / input.height;
    const cv::Rect placed =
        cv::Rect(cv::Point(int(std::lround(window.x * sx)), int(std::lround(window.y * sy))),
                 cv::Point(int(std::lround(window.br().x * sx)), int(std::lround(window.br().y * sy)))) &
        cv::Rect(cv::Point(), frame);
    std::array<bool, 4> reached{};
    if (placed.width < 2 * kEdgeBand || placed.height < 2 * kEdgeBand) return reached;
    const cv::Mat hair = matte(placed) >= kLikely;
    const auto holds = [&](const cv::Rect& band) { return cv::countNonZero(hair(band)) >= kLeastAtEdge; };
    const int w = placed.width, h = placed.height;
    reached[0] = window.x > 0 && holds({0, 0, kEdgeBand, h});
    reached[1] = window.y > 0 && holds({0, 0, w, kEdgeBand});
    reached[2] = window.br().x < input.width && holds({w - kEdgeBand, 0, kEdgeBand, h});
    reached[3] = window.br().y < input.height && holds({0, h - kEdgeBand, w, kEdgeBand});
    return reached;
}

core::Result<HairEvidence> learned(const ModelInput& input, const FaceScene& scene, const SkinHairNetwork& network) {
    const cv::Size inputSize = input.premultiplied.size();
    const auto face = FaceRegions::of(input.faces.front(), inputSize);
    if (!face) return HairEvidence{cv::Mat::zeros(scene.frame.alpha.size(), CV_32F), cv::Mat()};
    cv::Rect window = networkWindow(*face, inputSize);
    if (window.empty()) return HairEvidence{cv::Mat::zeros(scene.frame.alpha.size(), CV_32F), cv::Mat()};
    const cv::Size frame = scene.frame.alpha.size();
    // What was taken out (the head hair, for the beard pass) leaves its soft rim: not hair either.
    cv::Mat removed = scene.frame.alpha == 0;
    if (cv::countNonZero(removed)) {
        const int rim = 2 * std::max(1, int(std::lround(kRimShare * scene.face.faceWidth()))) + 1;
        cv::dilate(removed, removed, cv::getStructuringElement(cv::MORPH_ELLIPSE, {rim, rim}));
    }
    // Long hair may fall past any window: the window grows where the head's hair reaches its edge
    // until the hair ends inside it or the window reaches the input's edges.
    const int growth = std::max(1, int(std::lround(kWindowGrowth * face->faceWidth())));
    for (int round = 0;; ++round) {
        auto planes = networkPlanesOver(input, window, network);
        if (!planes) return core::Error{planes.error()};
        cv::Mat hair = planeOnFrame(planes->hair, window, inputSize, frame);
        cv::Mat skin = planeOnFrame(planes->skin, window, inputSize, frame);
        // Patterned walls and dark clothes look like hair up close; where the network finds them
        // likelier to be clothes, they are not hair.
        hair.setTo(0, planeOnFrame(planes->clothes, window, inputSize, frame) > hair);
        hair.setTo(0, removed);
        HairEvidence evidence{headHairOf(hair, scene, skin), skin};
        const auto reached = sidesReached(evidence.headHair, window, inputSize);
        if (round == kMostGrowths || std::none_of(reached.begin(), reached.end(), [](bool b) { return b; }))
            return evidence;
        const cv::Rect grown = cv::Rect(cv::Point(window.x - (reached[0] ? growth : 0), window.y - (reached[1] ? growth : 0)),
                                        cv::Point(window.br().x + (reached[2] ? growth : 0),
                                                  window.br().y + (reached[3] ? growth : 0))) &
                               cv::Rect(cv::Point(), inputSize);
        if (grown == window) return evidence;
        window = grown;
    }
}

}  // namespace

core::Result<HairEvidence> hairEvidence(const ModelInput& input, const FaceScene& scene,
                                        const SkinHairNetwork* network) {
    if (network) return learned(input, scene, *network);
    auto matte = headHairMatte(scene, input.memo);
    if (!matte) return core::Error{matte.error()};
    return HairEvidence{headHairOf(*matte, scene, cv::Mat()), cv::Mat()};
}

core::Result<cv::Mat> hairOrSkinAroundFirstFace(const img::Bitmap& picture, const std::vector<FaceHint>& faces,
                                                PictureMemo* memo) {
    const auto network = SkinHairNetwork::bundled();
    if (!network || faces.empty()) return cv::Mat();
    auto input = ModelInput::from(picture, faces);
    if (!input) return core::Error{input.error()};
    input.value().memo = memo;
    const cv::Size size = picture.mat().size();
    const auto face = FaceRegions::of(faces.front(), size);
    if (!face) return cv::Mat();
    const cv::Rect window = networkWindow(*face, size);
    if (window.empty()) return cv::Mat();
    auto planes = networkPlanesOver(input.value(), window, *network);
    if (!planes) return core::Error{planes.error()};
    return cv::Mat(planeOnFrame(cv::max(planes->skin, planes->hair), window, size, size) >= kLikely);
}

}  // namespace pellix::ml
