#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "render/BaseBlend_Metal.hpp"

namespace pellix {

// The number of landmark points a face-tuning pass copies.
inline constexpr int landmarkPointCount = 65;

// Base of the eye, nose, lip and face-shape passes: holds the current face's landmark points as
// the GPU reads them and runs their one full-canvas draw, which reads the current texture and
// writes the blend texture. Only subclasses are made, each through its size alone.
class GlimoraBlendBase : public BaseBlend_Metal {
public:
    // The face's points as (x / width, 1 − y / height) pairs: origin bottom left, 0…1 on the picture.
    std::array<float, 2 * landmarkPointCount> landmarkPoint{};

    // Copies the first 130 floats (65 points) of the canvas's landmark array. An array too short
    // to hold a face leaves no face (all zeros), which the passes draw as the picture unchanged.
    void setLandmarks(const std::vector<float>& landmarks);
    // The length between two normalised points, each difference taken in single precision.
    static float distance(core::Point2D a, core::Point2D b);

    using BaseBlend_Metal::drawWithTexture;

protected:
    GlimoraBlendBase(core::Size2D size, std::string vertexFunction, std::string fragmentFunction);

    // Landmark point `index` as a normalised point.
    core::Point2D landmark(int index) const;
    // The common draw: one buffer per value in the given order, the landmark points last.
    void drawTuning(const std::string& label, std::initializer_list<float> values);

private:
    static float square(float value) { return value * value; }
};

}  // namespace pellix
