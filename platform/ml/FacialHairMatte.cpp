#include "platform/ml/FacialHairMatte.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/core/Parallel.hpp"

namespace pellix::ml {
namespace {

constexpr float kDarker = 30;        // ΔL* below the cheeks where darkness starts to mean hair
constexpr float kDarknessScale = 3;  // ΔL* per unit of score
constexpr float kTexture = 6;        // local deviation of the Laplacian of L* where texture starts to count
constexpr float kTextureScale = 2;
constexpr float kUnlikeSkin = 15;         // ΔE a textured pixel needs to count
constexpr double kMouthMargin = 0.04;     // around the lips, of the mouth width
constexpr double kTextureWindow = 0.06;   // of the face width
constexpr double kNarrowestPatch = 0.06;  // of the face width
constexpr double kJawMargin = 0.1;        // of the face width: shadows hug the jaw line, hair reaches further in

int oddAtLeast3(double v) { return std::max(3, int(v) | 1); }

cv::Mat lowerFaceWithoutMouth(const FaceScene& scene) {
    const cv::Size size = scene.frame.alpha.size();
    cv::Mat mouth = polygonMask(size, scene.face.upperLip()) | polygonMask(size, scene.face.lowerLip()) |
                    polygonMask(size, scene.face.mouthInterior());
    const int grow = oddAtLeast3(2 * kMouthMargin * scene.face.mouthWidth());
    cv::dilate(mouth, mouth, cv::getStructuringElement(cv::MORPH_ELLIPSE, {grow, grow}));
    cv::Mat region = polygonMask(size, scene.face.lowerFace());
    region.setTo(0, mouth);
    region.setTo(0, scene.frame.alpha == 0);
    return region;
}

// Local standard deviation of the Laplacian of L*: stubble and beard hair are busy, skin is smooth.
cv::Mat texture(const cv::Mat& lightness, int window) {
    cv::Mat laplacian, mean, meanOfSquares;
    cv::Laplacian(lightness, laplacian, CV_32F);
    cv::blur(laplacian, mean, {window, window});
    cv::blur(laplacian.mul(laplacian), meanOfSquares, {window, window});
    cv::Mat deviation;
    cv::sqrt(cv::max(meanOfSquares - mean.mul(mean), 0), deviation);
    return deviation;
}

cv::Mat pixelScores(const FaceScene& scene, const cv::Mat& region) {
    cv::Mat lightness;
    cv::extractChannel(scene.lab, lightness, 0);
    const cv::Mat busy = texture(lightness, oddAtLeast3(kTextureWindow * scene.face.faceWidth()));
    const float skinLightness = scene.skin.mean()[0];
    cv::Mat matte(region.size(), CV_32F);
    core::parallelFor(0, region.rows, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* inside = region.ptr<std::uint8_t>(y);
            const float* l = lightness.ptr<float>(y);
            const float* t = busy.ptr<float>(y);
            const float* unlike = scene.skinDistance.ptr<float>(y);
            float* p = matte.ptr<float>(y);
            for (int x = 0; x < region.cols; ++x) {
                if (!inside[x]) {
                    p[x] = 0;
                    continue;
                }
                const float darkness = (skinLightness - l[x] - kDarker) / kDarknessScale;
                const float textured = unlike[x] > kUnlikeSkin ? (t[x] - kTexture) / kTextureScale : darkness;
                p[x] = 1 / (1 + std::exp(-std::max(darkness, textured)));
            }
        }
    });
    return matte;
}

// Where the likely-hair pixels form broad patches that reach well inside the jaw, grown back
// over their soft rims.
cv::Mat hairPatches(const cv::Mat& likely, const cv::Mat& jaw, int narrowest) {
    const cv::Mat disk = cv::getStructuringElement(cv::MORPH_ELLIPSE, {narrowest, narrowest});
    cv::Mat broad, labels;
    cv::morphologyEx(likely, broad, cv::MORPH_OPEN, disk);
    const int count = cv::connectedComponents(broad, labels, 8, CV_32S);
    std::vector<int> insideJaw(count, 0);
    for (int y = 0; y < labels.rows; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        const auto* inJaw = jaw.ptr<std::uint8_t>(y);
        for (int x = 0; x < labels.cols; ++x)
            if (inJaw[x]) ++insideJaw[label[x]];
    }
    cv::Mat patches(likely.size(), CV_8U);
    core::parallelFor(0, labels.rows, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* label = labels.ptr<std::int32_t>(y);
            auto* out = patches.ptr<std::uint8_t>(y);
            for (int x = 0; x < labels.cols; ++x)
                out[x] = label[x] && insideJaw[label[x]] >= narrowest * narrowest ? 255 : 0;
        }
    });
    cv::dilate(patches, patches, disk);
    return patches;
}

}  // namespace

cv::Mat facialHairMatte(const FaceScene& scene) {
    const cv::Mat region = lowerFaceWithoutMouth(scene);
    cv::Mat matte = pixelScores(scene, region);
    const int narrowest = oddAtLeast3(kNarrowestPatch * scene.face.faceWidth());
    cv::Mat jaw = polygonMask(region.size(), scene.face.face());
    const int margin = oddAtLeast3(2 * kJawMargin * scene.face.faceWidth());
    cv::erode(jaw, jaw, cv::getStructuringElement(cv::MORPH_ELLIPSE, {margin, margin}));
    matte.setTo(0, ~hairPatches(matte >= 0.5f, jaw, narrowest));
    return matte;
}

}  // namespace pellix::ml
