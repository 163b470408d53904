#include "platform/ml/FacialHairMatte.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "platform/ml/Texture.hpp"

namespace pellix::ml {
namespace {

// Stubble covers the lower face: only where the lower face as a whole (its median) is this much
// grainier than the bare skin of the same face is any of it stubble; a grainy patch on smooth
// skin is a crease, a shadow's edge or a hand.
constexpr float kGrainyLowerFace = 1.9f;
// On such a face, stubble is what is this much grainier than bare skin and darker than the cheeks.
constexpr float kGrainier = 1.8f;
constexpr float kGrainierScale = 0.5f;
// Stubble's grain is a pixel or two: on a frame where the face is narrower than this, it is lost
// in the resampling and the JPEG noise, and only beards are looked for.
constexpr float kStubbleFaceWidth = 150;
constexpr float kStubbleDarker = 0;  // ΔL* below the cheeks that stubble needs
constexpr float kStubbleDarkerScale = 3;
constexpr float kBeardDarker = 6;  // ΔL* below the cheeks that a pixel the network calls no skin needs
constexpr float kBeardGrainier = 2.0f;  // a beard is grainier than bare skin too, a shadow is not
// A beard: grainy, and much darker than the cheeks and unlike skin, or darker and not skin to the
// network.
constexpr float kDarker = 30;
constexpr float kDarknessScale = 3;
constexpr float kUnlikeSkin = 15;
constexpr float kNotSkin = 0.5f;          // the network's skin probability below which a pixel is not skin
constexpr double kMouthMargin = 0.06;     // around the lips, of the mouth width
constexpr double kBeardTextureWindow = 0.12;   // of the face width
constexpr float kBeardForeheadLift = 0.6f;     // nose lengths above the brows: the forehead's bare skin
constexpr float kLeastGrain = 0.1f;       // ΔL*
constexpr double kNarrowestPatch = 0.05;  // of the face width
constexpr double kJawMargin = 0.06;       // of the face width: shadows hug the jaw line, hair reaches further in
constexpr double kInsideShare = 0.25;     // of a patch's area that must lie well inside the jaw
// Of the lower face: less facial hair than this is the odd crease or pore, not a beard.
constexpr double kLeastCover = 0.2;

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

// How grainy bare skin is on this face at this scale: the median grain of the forehead or of the
// cheeks, whichever is grainier (a fringe may cover the forehead, stubble reach the cheeks: either
// makes less of the lower face count as hair, never more). At least a little, so that noise-free
// pictures do not divide by nothing.
float bareSkinGrain(const FaceScene& scene, const cv::Mat& grain) {
    const cv::Size size = grain.size();
    const auto cheeks = scene.face.skinSamples();
    const cv::Mat forehead = polygonMask(size, scene.face.foreheadBand(kBeardForeheadLift)) & scene.frame.alpha;
    const cv::Mat cheek = (polygonMask(size, cheeks[0]) | polygonMask(size, cheeks[1])) & scene.frame.alpha;
    return std::max({medianOver(grain, forehead, 0), medianOver(grain, cheek, 0), kLeastGrain});
}

cv::Mat pixelScores(const FaceScene& scene, const cv::Mat& region, const cv::Mat& learnedSkin) {
    cv::Mat lab;
    cv::extractChannel(scene.lab, lab, 0);
    const int window = oddAtLeast3(kBeardTextureWindow * scene.face.faceWidth());
    // Worked out only where it is read: the face, its forehead and a window around them.
    const cv::Rect face = cv::Rect(scene.face.bounds()) | cv::boundingRect(scene.face.foreheadBand(kBeardForeheadLift));
    const cv::Rect area = cv::Rect(face.x - window, face.y - window, face.width + 2 * window,
                                   face.height + 2 * window) & cv::Rect(cv::Point(), region.size());
    cv::Mat grain = cv::Mat::zeros(region.size(), CV_32F), lightness = cv::Mat::zeros(region.size(), CV_32F);
    if (!area.empty()) {
        fineGrain(lab(area), window).copyTo(grain(area));
        // Stubble is judged over an area, as a person sees it, not hair by hair.
        cv::Mat smooth = lightness(area);
        cv::blur(lab(area), smooth, {window, window});
    }
    const float skinGrain = bareSkinGrain(scene, grain);
    const float skinLightness = scene.skin.mean()[0];
    const bool stubbly = scene.face.faceWidth() >= kStubbleFaceWidth &&
                         medianOver(grain, region, 0) >= kGrainyLowerFace * skinGrain;
    cv::Mat matte(region.size(), CV_32F);
    core::parallelFor(0, region.rows, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* inside = region.ptr<std::uint8_t>(y);
            const float* l = lightness.ptr<float>(y);
            const float* t = grain.ptr<float>(y);
            const float* unlike = scene.skinDistance.ptr<float>(y);
            const float* skin = learnedSkin.empty() ? nullptr : learnedSkin.ptr<float>(y);
            float* p = matte.ptr<float>(y);
            for (int x = 0; x < region.cols; ++x) {
                if (!inside[x]) {
                    p[x] = 0;
                    continue;
                }
                const float darker = skinLightness - l[x];
                const float stubble = !stubbly ? -10 : std::min((t[x] / skinGrain - kGrainier) / kGrainierScale,
                                               (darker - kStubbleDarker) / kStubbleDarkerScale);
                const bool notSkin = skin ? skin[x] < kNotSkin : unlike[x] > kUnlikeSkin;
                const float beard =
                    notSkin ? std::min((darker - (skin ? kBeardDarker : kDarker)) / kDarknessScale,
                                       (t[x] / skinGrain - kBeardGrainier) / kGrainierScale)
                            : -10;
                p[x] = 1 / (1 + std::exp(-std::max(stubble, beard)));
            }
        }
    });
    return matte;
}

// Facial hair grows on both sides of the face alike; light and shadow fall on one side. Each
// pixel keeps the lesser of its score and its mirror image's.
cv::Mat symmetric(const cv::Mat& matte, const cv::Mat& region, const FaceRegions& face) {
    cv::Mat out = cv::Mat::zeros(matte.size(), CV_32F);
    const cv::Rect frame(cv::Point(), matte.size());
    core::parallelFor(0, matte.rows, 16, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* inside = region.ptr<std::uint8_t>(y);
            const float* p = matte.ptr<float>(y);
            float* o = out.ptr<float>(y);
            for (int x = 0; x < matte.cols; ++x) {
                if (!inside[x] || p[x] <= 0) continue;
                const cv::Point2f m = face.mirrored({float(x), float(y)});
                const cv::Point at(cvRound(m.x), cvRound(m.y));
                o[x] = frame.contains(at) ? std::min(p[x], matte.at<float>(at)) : 0;
            }
        }
    });
    return out;
}

// Where the likely-hair pixels form broad patches lying mostly well inside the jaw (not the
// shadow along the jaw line), grown back over their soft rims.
cv::Mat hairPatches(const cv::Mat& likely, const cv::Mat& jaw, int narrowest) {
    const cv::Mat disk = cv::getStructuringElement(cv::MORPH_ELLIPSE, {narrowest, narrowest});
    cv::Mat broad, labels;
    cv::morphologyEx(likely, broad, cv::MORPH_OPEN, disk);
    const int count = cv::connectedComponents(broad, labels, 8, CV_32S);
    std::vector<int> inside(count, 0), area(count, 0);
    for (int y = 0; y < labels.rows; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        const auto* inJaw = jaw.ptr<std::uint8_t>(y);
        for (int x = 0; x < labels.cols; ++x) {
            ++area[label[x]];
            if (inJaw[x]) ++inside[label[x]];
        }
    }
    cv::Mat patches(likely.size(), CV_8U);
    core::parallelFor(0, labels.rows, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* label = labels.ptr<std::int32_t>(y);
            auto* out = patches.ptr<std::uint8_t>(y);
            for (int x = 0; x < labels.cols; ++x) {
                const int l = label[x];
                out[x] = l && inside[l] >= kInsideShare * area[l] ? 255 : 0;
            }
        }
    });
    cv::dilate(patches, patches, disk);
    return patches;
}

}  // namespace

cv::Mat facialHairMatte(const FaceScene& scene, const cv::Mat& learnedSkin) {
    const cv::Mat region = lowerFaceWithoutMouth(scene);
    cv::Mat matte = symmetric(pixelScores(scene, region, learnedSkin), region, scene.face);
    const int narrowest = oddAtLeast3(kNarrowestPatch * scene.face.faceWidth());
    cv::Mat jaw = polygonMask(region.size(), scene.face.face());
    const int margin = oddAtLeast3(2 * kJawMargin * scene.face.faceWidth());
    // Eroded over the jaw's box alone: an erosion of a view reads the pixels around it as one of
    // the whole frame does, and nothing beyond the box is set.
    if (const cv::Rect box = cv::boundingRect(jaw); !box.empty()) {
        cv::Mat inside;
        cv::erode(jaw(box), inside, cv::getStructuringElement(cv::MORPH_ELLIPSE, {margin, margin}));
        inside.copyTo(jaw(box));
    }
    matte.setTo(0, ~(hairPatches(matte >= 0.5f, jaw, narrowest) & region));
    if (cv::countNonZero(matte >= 0.5f) < kLeastCover * cv::countNonZero(region)) matte.setTo(0);
    return matte;
}

}  // namespace pellix::ml
