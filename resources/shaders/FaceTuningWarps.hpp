#pragma once
// The warps of the eye, nose, lip and face-shape tools: regions around the parts of one face,
// built from its 65 landmark points and the tools' stored slider values. Every value is neutral
// at the value a new pass stores, and the user's "more" (slider towards its maximum) always
// means bigger, wider, taller, further apart, lifted or smiling.
#include <array>
#include <optional>

#include "resources/shaders/RegionWarp.hpp"

namespace pellix::shaders {

constexpr int kFacePointCount = 65;

// The landmark points in pixels of the picture, origin top left.
using FacePoints = std::array<gpu::float2, kFacePointCount>;

// Points normalised as the passes hold them (x / width, 1 − y / height) turned into pixels; none
// when there is no face to work on: all zeros, a value that is not finite, or a face that is not
// even one pixel wide.
std::optional<FacePoints> facePointsInPixels(const float* normalised, int width, int height);

// The stored values of each tool, as the passes bind them (scaled from the slider value v).
struct EyesTuning {
    float size = 0, width = 0, height = 0, distance = 0;  // −v/4, −v/4, v/4, −v/4
};
struct NoseTuning {
    float size = 1, width = 0, lift = 0, tip = 1;  // v/10 + 1, −0.4 v, 0.4 v, v/10 + 1
};
struct LipTuning {
    float size = 0, width = 0, height = 0;  // −v/4, v/4, v/4
};
struct FaceShapeTuning {
    float smile = 0, width = 0, jaw = 0;  // v/4, −v/4, −v/4
};

// Values outside the sliders' reach are held at its ends; values that are not finite are neutral.
EyesTuning sanitised(EyesTuning t);
NoseTuning sanitised(NoseTuning t);
LipTuning sanitised(LipTuning t);
FaceShapeTuning sanitised(FaceShapeTuning t);

// The warps for a picture of width × height pixels.
RegionWarp eyesWarp(const FacePoints& face, EyesTuning tuning, int width, int height);
RegionWarp noseWarp(const FacePoints& face, NoseTuning tuning, int width, int height);
RegionWarp lipWarp(const FacePoints& face, LipTuning tuning, int width, int height);
RegionWarp faceShapeWarp(const FacePoints& face, FaceShapeTuning tuning, int width, int height);

}  // namespace pellix::shaders
