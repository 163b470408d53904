#include "resources/shaders/FaceTuningWarps.hpp"

#include <algorithm>
#include <cmath>

namespace pellix::shaders {
namespace {
using gpu::float2;

// Landmark groups of the 65-point order.
constexpr int kEyeA = 8, kEyeB = 16;  // eight contour points each, from the image-left corner
constexpr int kOuterLipsFirst = 24, kOuterLipsLast = 33;
constexpr int kMouthRight = 29, kMouthLeft = 33;
constexpr int kContourLeftCheek = 41, kContourLeftJaw = 43, kContourRightJaw = 46, kContourRightCheek = 48;  // each with the next
constexpr int kNoseLeftAla = 52, kNoseBottom = 55, kNoseRightAla = 58, kNoseTop = 60, kNoseTip = 62;

float length(float2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float dot(float2 a, float2 b) { return a.x * b.x + a.y * b.y; }
float2 mid(float2 a, float2 b) { return (a + b) * 0.5f; }
float2 mix(float2 a, float2 b, float t) { return a + (b - a) * t; }
// The direction a quarter turn from `axis` that points up the picture when the axis points right.
float2 upFrom(float2 axis) { return {axis.y, -axis.x}; }

float2 mean(const FacePoints& p, int first, int last) {
    float2 sum;
    for (int i = first; i <= last; ++i) sum = sum + p[i];
    return sum * (1.0f / static_cast<float>(last - first + 1));
}

// A length measured on the face, usable when it is at least a pixel and no larger than twice the
// picture: landmarks far off the picture still give a face of sensible size or none at all.
bool usable(float size, int width, int height) {
    return size >= 1 && size <= 2.0f * static_cast<float>(std::max(width, height));
}

float held(float value, float neutral, float low, float high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : neutral;
}

// The inverse scale of a part for a stored size s (neutral 1): cubed, so the slider's ends show.
float inverseScaleOfSize(float s) { return 1 / (s * s * s) - 1; }

struct Eye {
    float2 centre, axis;
    float width;
};

std::optional<Eye> eyeOf(const FacePoints& p, int first, int width, int height) {
    const float2 corners = p[first + 4] - p[first];
    const float w = length(corners);
    if (!usable(w, width, height)) return std::nullopt;
    return Eye{mean(p, first, first + 7), corners * (1 / w), w};
}

}  // namespace

std::optional<FacePoints> facePointsInPixels(const float* normalised, int width, int height) {
    FacePoints points;
    bool anyNonZero = false;
    float2 low{normalised[0], normalised[1]}, high = low;
    for (int i = 0; i < kFacePointCount; ++i) {
        const float x = normalised[2 * i], y = normalised[2 * i + 1];
        if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
        anyNonZero = anyNonZero || x != 0 || y != 0;
        points[i] = {x * static_cast<float>(width), (1 - y) * static_cast<float>(height)};
        low = {std::min(low.x, x), std::min(low.y, y)};
        high = {std::max(high.x, x), std::max(high.y, y)};
    }
    if (!anyNonZero || (high.x - low.x) * static_cast<float>(width) < 1) return std::nullopt;
    return points;
}

EyesTuning sanitised(EyesTuning t) {
    return {held(t.size, 0, -0.25f, 0.25f), held(t.width, 0, -0.25f, 0.25f), held(t.height, 0, -0.25f, 0.25f),
            held(t.distance, 0, -0.25f, 0.25f)};
}

NoseTuning sanitised(NoseTuning t) {
    return {held(t.size, 1, 0.9f, 1.1f), held(t.width, 0, -0.4f, 0.4f), held(t.lift, 0, -0.4f, 0.4f),
            held(t.tip, 1, 0.9f, 1.1f)};
}

LipTuning sanitised(LipTuning t) {
    return {held(t.size, 0, -0.25f, 0.25f), held(t.width, 0, -0.25f, 0.25f), held(t.height, 0, -0.25f, 0.25f)};
}

FaceShapeTuning sanitised(FaceShapeTuning t) {
    return {held(t.smile, 0, -0.25f, 0.25f), held(t.width, 0, -0.25f, 0.25f), held(t.jaw, 0, -0.25f, 0.25f)};
}

// Each eye is scaled in its own frame (size both ways, width along the corners, height across)
// and the pair moves apart or together along the line through both; the two regions never meet.
RegionWarp eyesWarp(const FacePoints& p, EyesTuning t, int width, int height) {
    RegionWarp warp;
    const auto a = eyeOf(p, kEyeA, width, height), b = eyeOf(p, kEyeB, width, height);
    if (a && b) {
        const float2 between = b->centre - a->centre;
        const float apart = length(between);
        if (usable(apart, width, height)) {
            const float2 outwardB = between * (1 / apart);
            for (const Eye* eye : {&*a, &*b}) {
                const float along = std::min(1.25f * eye->width, 0.48f * apart);
                const float2 outward = eye == &*b ? outwardB : outwardB * -1.0f;
                warp.add({eye->centre, eye->axis, along, 0.7f * along},
                         {t.size + t.width, t.size - t.height, outward * (-0.6f * t.distance * eye->width)});
            }
        }
    }
    warp.finish(width, height);
    return warp;
}

// The whole nose scales about a point above its base; the alae narrow or widen; the lower part,
// around the tip, scales on its own and lifts along the nose's line.
RegionWarp noseWarp(const FacePoints& p, NoseTuning t, int width, int height) {
    RegionWarp warp;
    const float2 line = p[kNoseTop] - p[kNoseBottom];
    const float noseLength = length(line);
    if (usable(noseLength, width, height)) {
        const float2 up = line * (1 / noseLength);
        const float2 across{-up.y, up.x};  // image-right when the nose points up
        float noseWidth = std::abs(dot(p[kNoseRightAla] - p[kNoseLeftAla], across));
        if (!usable(noseWidth, width, height)) noseWidth = 0.6f * noseLength;
        const float size = inverseScaleOfSize(t.size), tip = inverseScaleOfSize(t.tip);
        const float2 alae = mid(p[kNoseLeftAla], p[kNoseRightAla]);
        warp.add({mix(p[kNoseBottom], p[kNoseTop], 0.4f), across, std::max(noseWidth, 0.5f * noseLength),
                  0.7f * noseLength},
                 {size, size, {}});
        warp.add({alae, across, 1.4f * noseWidth, noseLength}, {t.width, 0, {}});
        warp.add({p[kNoseTip], across, 0.9f * noseWidth, 0.55f * noseLength},
                 {tip, tip, up * (0.35f * t.lift * noseLength)});
    }
    warp.finish(width, height);
    return warp;
}

// The mouth scales about the middle of its outer outline, in the frame of its corners.
RegionWarp lipWarp(const FacePoints& p, LipTuning t, int width, int height) {
    RegionWarp warp;
    const float2 corners = p[kMouthRight] - p[kMouthLeft];
    const float mouthWidth = length(corners);
    if (usable(mouthWidth, width, height))
        warp.add({mean(p, kOuterLipsFirst, kOuterLipsLast), corners * (1 / mouthWidth), 0.85f * mouthWidth,
                  0.55f * mouthWidth},
                 {t.size - 1.4f * t.width, t.size - t.height, {}});
    warp.finish(width, height);
    return warp;
}

// In the face's frame (the line through the eyes): the mouth corners rise for a smile, the cheeks
// and the jaw move out or in along that line. Each corner's region stops short of the contour.
RegionWarp faceShapeWarp(const FacePoints& p, FaceShapeTuning t, int width, int height) {
    RegionWarp warp;
    const float2 eyes = mean(p, kEyeB, kEyeB + 7) - mean(p, kEyeA, kEyeA + 7);
    const float eyeDistance = length(eyes);
    const float mouthWidth = length(p[kMouthRight] - p[kMouthLeft]);
    if (usable(eyeDistance, width, height) && usable(mouthWidth, width, height)) {
        const float2 right = eyes * (1 / eyeDistance), up = upFrom(right);
        struct Side {
            float2 corner, cheekContour, cheek, jaw, outward;
        };
        const Side sides[] = {
            {p[kMouthLeft], p[kContourLeftCheek + 1], mid(p[kContourLeftCheek], p[kContourLeftCheek + 1]),
             mid(p[kContourLeftJaw], p[kContourLeftJaw + 1]), right * -1.0f},
            {p[kMouthRight], p[kContourRightCheek], mid(p[kContourRightCheek], p[kContourRightCheek + 1]),
             mid(p[kContourRightJaw], p[kContourRightJaw + 1]), right}};
        const float faceWidth = std::abs(dot(sides[1].cheek - sides[0].cheek, right));
        const float jawWidth = std::abs(dot(sides[1].jaw - sides[0].jaw, right));
        const bool contour = usable(faceWidth, width, height) && usable(jawWidth, width, height);
        for (const Side& side : sides) {
            // A corner's region reaches no further than 80 % of the way to the contour beside it.
            const float along = std::min(0.45f * mouthWidth, 0.8f * length(side.cheekContour - side.corner));
            warp.add({side.corner, right, along, std::min(0.4f * mouthWidth, along)},
                     {0, 0, (up + side.outward * 0.3f) * (0.4f * t.smile * mouthWidth)});
            if (!contour) continue;
            warp.add({side.cheek, right, 0.28f * faceWidth, 0.35f * faceWidth},
                     {0, 0, side.outward * (-0.25f * t.width * faceWidth)});
            warp.add({side.jaw, right, 0.35f * jawWidth, 0.3f * faceWidth},
                     {0, 0, side.outward * (-0.55f * t.jaw * jawWidth)});
        }
    }
    warp.finish(width, height);
    return warp;
}

}  // namespace pellix::shaders
