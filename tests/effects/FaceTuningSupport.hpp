#pragma once
// What the face-tuning tests share: pictures with their detected faces, the canvas's landmark
// array of a face, a pass run over a picture as the canvas runs it, and measures of a face.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "effects/GlimoraBlendBase.hpp"
#include "face/FaceDetector.hpp"
#include "platform/image/Image.hpp"
#include "render/RenderingResources.hpp"

namespace pellix::test {

inline std::vector<FaceLandMarkPtr> facesIn(const img::Bitmap& picture) {
    std::vector<FaceLandMarkPtr> found;
    FaceDetector::detectFaceFrom(*img::Image::make(picture), [&](const auto& faces) { found = faces; });
    return found;
}

// The canvas's array: (x / width, 1 − y / height) for each of the 65 points.
inline std::vector<float> canvasLandmarks(const FaceLandMark& face, const img::Bitmap& picture) {
    std::vector<float> out;
    for (const auto& p : face.landmarkPoint()) {
        out.push_back(static_cast<float>(p.x / picture.width()));
        out.push_back(static_cast<float>(1 - p.y / picture.height()));
    }
    return out;
}

inline gpu::TexturePtr textureOf(const img::Bitmap& picture) {
    return RenderingResources::shared().getTextureFrom(img::Image::make(picture));
}

inline img::Bitmap bitmapOf(const gpu::TexturePtr& texture) {
    return RenderingResources::shared().imageFrom(texture)->uprightBitmap();
}

inline core::Size2D sizeOf(const img::Bitmap& picture) {
    return {static_cast<double>(picture.width()), static_cast<double>(picture.height())};
}

// As the canvas runs a face pass: the picture into the pass's current texture, the face's
// landmarks, then the draw; answers the blend texture's pixels.
inline img::Bitmap drawn(GlimoraBlendBase& pass, const gpu::TexturePtr& picture, std::vector<float> landmarks) {
    pass.textureDrawer->drawWithTexture(picture, pass.currentTexture());
    pass.updateLandmarks(landmarks);
    pass.drawWithTexture(nullptr, nullptr);
    return bitmapOf(pass.blenedTexture());
}

// Pixels outside `keep` that differ between two pictures of the same size.
inline int changedOutside(const img::Bitmap& a, const img::Bitmap& b, const cv::Rect& keep) {
    cv::Mat difference;
    cv::absdiff(a.mat(), b.mat(), difference);
    cv::Mat changed;
    cv::transform(difference, changed, cv::Matx14f(1, 1, 1, 1));
    changed(keep & cv::Rect(0, 0, a.width(), a.height())).setTo(0);
    return cv::countNonZero(changed);
}

// The tight box of a face's points grown by `margin` of its size on every side.
inline cv::Rect grownBox(const FaceLandMark& face, double margin) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& p : face.landmarkPoint()) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const double mx = (x1 - x0) * margin, my = (y1 - y0) * margin;
    return cv::Rect(cv::Point(int(std::floor(x0 - mx)), int(std::floor(y0 - my))),
                    cv::Point(int(std::ceil(x1 + mx)), int(std::ceil(y1 + my))));
}

// Sizes of the parts of one face, in pixels.
struct FaceMeasures {
    double eyeWidth, eyeHeight, eyeDistance;
    double noseWidth, noseBottomBelowEyes;
    double mouthWidth, mouthHeight, cornerRise;
    double faceWidth, jawWidth;
};

inline FaceMeasures measure(const FaceLandMark& face) {
    auto p = [&](int i) { return face.pointAtIndex(i); };
    auto d = [](core::Point2D a, core::Point2D b) { return std::hypot(a.x - b.x, a.y - b.y); };
    auto mean = [&](int first, int last) {
        core::Point2D m;
        for (int i = first; i <= last; ++i) m = {m.x + p(i).x, m.y + p(i).y};
        return core::Point2D{m.x / (last - first + 1), m.y / (last - first + 1)};
    };
    const auto eyeA = mean(8, 15), eyeB = mean(16, 23);
    const auto& shape = face.landmarks68();
    FaceMeasures m;
    m.eyeWidth = (d(p(8), p(12)) + d(p(16), p(20))) / 2;
    m.eyeHeight = (d(p(10), p(14)) + d(p(18), p(22))) / 2;
    m.eyeDistance = d(eyeA, eyeB);
    m.noseWidth = d(p(53), p(57));
    m.noseBottomBelowEyes = p(55).y - (eyeA.y + eyeB.y) / 2;
    m.mouthWidth = d(p(29), p(33));
    m.mouthHeight = d(p(26), p(31));
    m.cornerRise = (p(26).y + p(31).y) / 2 - (p(29).y + p(33).y) / 2;
    m.faceWidth = d(p(41), p(49));
    // Below the mouth corners the 65-point contour is resampled; dlib's own jaw points hold it better.
    m.jawWidth = shape.size() == 68 ? d(shape[6], shape[10]) : 0;
    return m;
}

}  // namespace pellix::test
