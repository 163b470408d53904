#include "platform/ml/WholePicturePlanes.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ml/FaceRegions.hpp"
#include "platform/ml/NetworkWindow.hpp"
#include "platform/ml/SkinColourModel.hpp"
#include "platform/ml/WorkingFrame.hpp"

namespace pellix::ml {
namespace {

// A face narrower than this on the network's input is too small for it to see.
constexpr float kSmallestFace = 64;
// A face's window in face widths: beside and above the head, down over the shoulders. A window
// may hold several faces while its longer side stays within this many widths of its smallest
// face, which keeps every face it holds large enough.
constexpr float kBeside = 1.6f, kAbove = 1.3f, kBelow = 2.4f;
constexpr float kLongestWindow = SkinHairNetwork::kSide / kSmallestFace;
// Without the network, skin lies within this ΔE, or this many of the cheeks' own deviations, of
// some face's cheeks.
constexpr float kSkinDeltaE = 14, kSkinDeviations = 2.5f;
constexpr float kSameSkin = 20;  // ΔE between the forehead's and the cheeks' colours

struct Window {
    cv::Rect2f box;
    float smallestFace;
};

cv::Size frameOf(cv::Size input) {
    const double scale = double(kWholePictureSide) / std::max(input.width, input.height);
    return {std::max(1, int(std::lround(input.width * scale))), std::max(1, int(std::lround(input.height * scale)))};
}

// Windows around the faces that the whole-picture run shows too small, faces near each other
// sharing one.
std::vector<cv::Rect> smallFaceWindows(const ModelInput& input) {
    const cv::Size size = input.premultiplied.size();
    const float onNetwork = float(SkinHairNetwork::kSide) / std::max(size.width, size.height);
    std::vector<Window> windows;
    for (const FaceHint& hint : input.faces) {
        const auto face = FaceRegions::of(hint, size);
        if (!face || face->faceWidth() * onNetwork >= kSmallestFace) continue;
        const cv::Rect2f bounds = face->bounds();
        const float w = face->faceWidth(), middle = bounds.x + bounds.width / 2;
        const cv::Rect2f box(cv::Point2f(middle - kBeside * w, bounds.y - kAbove * w),
                             cv::Point2f(middle + kBeside * w, bounds.br().y + kBelow * w));
        bool joined = false;
        for (Window& window : windows) {
            const cv::Rect2f both = window.box | box;
            const float smallest = std::min(window.smallestFace, w);
            if (std::max(both.width, both.height) <= kLongestWindow * smallest) {
                window = {both, smallest};
                joined = true;
                break;
            }
        }
        if (!joined) windows.push_back({box, w});
    }
    std::vector<cv::Rect> rects;
    for (const Window& window : windows) {
        const cv::Rect r = cv::Rect(cv::Point(int(std::floor(window.box.x)), int(std::floor(window.box.y))),
                                    cv::Point(int(std::ceil(window.box.br().x)), int(std::ceil(window.box.br().y)))) &
                           cv::Rect(cv::Point(), size);
        if (!r.empty()) rects.push_back(r);
    }
    return rects;
}

// Without the network: skin is what lies near the colour of some face's cheeks (1, else 0).
cv::Mat colourSkin(const ModelInput& input) {
    const WorkingFrame frame = WorkingFrame::fit(input, kWholePictureSide);
    const cv::Mat lab = labOf(frame.colour);
    cv::Mat skin = cv::Mat::zeros(lab.size(), CV_32F);
    for (const FaceHint& hint : frame.faces) {
        const auto face = FaceRegions::of(hint, lab.size());
        if (!face) continue;
        const auto samples = face->skinSamples();
        const auto cheeks = SkinColourModel::fit(lab, frame.alpha, {samples.begin(), samples.end()});
        if (!cheeks) continue;
        const auto near = [&](const SkinColourModel& model) {
            return model.distance(lab) <= std::max(kSkinDeltaE, kSkinDeviations * model.deviation());
        };
        skin.setTo(1, near(*cheeks));
        // The forehead often lies in another light; it counts unless it is far from the cheeks (hair).
        if (const auto forehead = SkinColourModel::fit(lab, frame.alpha, {face->foreheadSample()});
            forehead && cv::norm(forehead->mean() - cheeks->mean()) < kSameSkin)
            skin.setTo(1, near(*forehead));
    }
    skin.setTo(0, frame.alpha == 0);
    return skin;
}

}  // namespace

core::Result<SkinHairPlanes> wholePicturePlanes(const ModelInput& input, const SkinHairNetwork& network) {
    const cv::Size size = input.premultiplied.size(), frame = frameOf(size);
    const cv::Rect whole(cv::Point(), size);
    auto planes = networkPlanesOver(input, whole, network);
    if (!planes) return planes;
    SkinHairPlanes out;
    cv::resize(planes->skin, out.skin, frame, 0, 0, cv::INTER_AREA);
    cv::resize(planes->clothes, out.clothes, frame, 0, 0, cv::INTER_AREA);
    cv::resize(planes->hair, out.hair, frame, 0, 0, cv::INTER_AREA);
    for (const cv::Rect& window : smallFaceWindows(input)) {
        auto closer = networkPlanesOver(input, window, network);
        if (!closer) return closer;
        out.skin = cv::max(out.skin, planeOnFrame(closer->skin, window, size, frame));
        out.clothes = cv::max(out.clothes, planeOnFrame(closer->clothes, window, size, frame));
        out.hair = cv::max(out.hair, planeOnFrame(closer->hair, window, size, frame));
    }
    return out;
}

core::Result<cv::Mat> skinProbability(const img::Bitmap& picture, const std::vector<FaceHint>& faces,
                                      PictureMemo* memo) {
    auto input = ModelInput::from(picture, faces);
    if (!input) return core::Error{input.error()};
    const auto network = SkinHairNetwork::bundled();
    if (!network) return faces.empty() ? cv::Mat() : colourSkin(input.value());
    input.value().memo = memo;
    auto planes = wholePicturePlanes(input.value(), *network);
    if (!planes) return core::Error{planes.error()};
    return planes->skin;
}

}  // namespace pellix::ml
