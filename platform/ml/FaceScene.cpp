#include "platform/ml/FaceScene.hpp"

#include <cmath>

namespace pellix::ml {

namespace {

// A forehead sample this far from the cheeks is not skin (hair over the forehead).
constexpr float kSameSkin = 20;
// How far beyond its points the face's colours are looked at, in face widths and heights: the
// head above the brows, a little beside and below the jaw.
constexpr float kBeside = 0.25f, kAbove = 0.7f, kBelow = 0.3f;
// The distance from the skin colour of pixels that are not looked at.
constexpr float kUnseen = 1000;

cv::Rect areaOf(const FaceRegions& face, cv::Size frame) {
    const cv::Rect2f b = face.bounds();
    const float side = kBeside * face.faceWidth();
    const cv::Point topLeft(int(std::floor(b.x - side)), int(std::floor(b.y - kAbove * face.faceHeight())));
    const cv::Point bottomRight(int(std::ceil(b.br().x + side)), int(std::ceil(b.br().y + kBelow * face.faceHeight())));
    return cv::Rect(topLeft, bottomRight) & cv::Rect(cv::Point(), frame);
}

}  // namespace

std::optional<FaceScene> FaceScene::of(const WorkingFrame& frame) {
    if (frame.faces.empty()) return std::nullopt;
    const cv::Size size = frame.colour.size();
    auto face = FaceRegions::of(frame.faces.front(), size);
    if (!face) return std::nullopt;
    // Colour conversion costs: only the face and the head above it are converted.
    const cv::Rect area = areaOf(*face, size);
    if (area.empty()) return std::nullopt;
    cv::Mat lab = cv::Mat::zeros(size, CV_32FC3);
    labOf(frame.colour(area)).copyTo(lab(area));
    const auto cheeks = face->skinSamples();
    auto skin = SkinColourModel::fit(lab, frame.alpha, {cheeks.begin(), cheeks.end()});
    if (!skin) return std::nullopt;
    cv::Mat distance(size, CV_32F, cv::Scalar(kUnseen));
    cv::Mat seen = skin->distance(lab(area));
    if (const auto forehead = SkinColourModel::fit(lab, frame.alpha, {face->foreheadSample()});
        forehead && cv::norm(forehead->mean() - skin->mean()) < kSameSkin)
        seen = cv::min(seen, forehead->distance(lab(area)));
    seen.copyTo(distance(area));
    return FaceScene{frame, *face, *skin, std::move(lab), std::move(distance)};
}

}  // namespace pellix::ml
