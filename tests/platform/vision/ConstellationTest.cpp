#include "platform/vision/Constellation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/platform/vision/ConstellationChecks.hpp"

namespace pellix::vision {
namespace {
using core::Point2D;

// Shape point i at (i, 0): every mapped point's x is then the "index" it was taken from,
// which shows copies, arc-length resampling and the synthesised points at a glance.
TEST(ConstellationTest, MapsEachPointFromItsSourceOnALadder) {
    Shape68 ladder;
    for (int i = 0; i < 68; ++i) ladder[i] = {static_cast<double>(i), 0};
    const Constellation65 p = constellationFrom68(ladder);
    const double expected[65] = {
        17, 18 + 1.0 / 3, 19 + 2.0 / 3, 21,            // brow, resampled over 17…21
        22, 23 + 1.0 / 3, 24 + 2.0 / 3, 26,            // brow, resampled over 22…26
        36, 37, 37.5, 38, 39, 40, 40.875, 41,         // left eye; 10 and 14 are Catmull-Rom midpoints
        42, 43, 43.5, 44, 45, 46, 46.875, 47,         // right eye
        49, 50, 51, 52, 53, 54, 55.5, 57, 54.5, 48,    // outer lips; 32 halfway along 57→58→59→48
        61, 62, 63, 65, 66, 67,                        // inner lips
        0, 1.6, 3.2, 4.8, 6.4, 8, 9.6, 11.2, 12.8, 14.4, 16,  // contour over 0…8…16
        27, 27.8, 31, 32, 33, 34, 35, 32.2, 31,        // nose outline: 29 ∓ 2, 30 ∓ 2.2 around the base
        27, 28.5, 30,                                  // crest
        38.5, 44.5,                                    // pupils
    };
    for (int i = 0; i < 65; ++i) {
        EXPECT_NEAR(p[i].x, expected[i], 1e-9) << "point " << i;
        EXPECT_EQ(p[i].y, 0) << "point " << i;
    }
}

// A frontal face in face units (width about 2, y downwards), in iBUG order.
Shape68 frontalFace() {
    Shape68 s;
    for (int i = 0; i <= 16; ++i) {
        const double phi = std::numbers::pi * i / 16;
        s[i] = {-std::cos(phi), 1.2 * std::sin(phi)};
    }
    for (int k = 0; k < 5; ++k) {
        const double t = k / 4.0, arch = 0.1 * std::sin(std::numbers::pi * t);
        s[17 + k] = {-0.8 + 0.65 * t, -0.45 - arch};
        s[26 - k] = {0.8 - 0.65 * t, -0.45 - arch};
    }
    const Point2D rest[] = {
        {0, -0.3}, {0, -0.1}, {0, 0.1}, {0, 0.3},                                          // 27–30 bridge
        {-0.2, 0.4}, {-0.1, 0.43}, {0, 0.45}, {0.1, 0.43}, {0.2, 0.4},                     // 31–35 base
        {-0.65, -0.2}, {-0.55, -0.27}, {-0.4, -0.27}, {-0.3, -0.2}, {-0.4, -0.14}, {-0.55, -0.14},  // 36–41
        {0.3, -0.2}, {0.4, -0.27}, {0.55, -0.27}, {0.65, -0.2}, {0.55, -0.14}, {0.4, -0.14},        // 42–47
        {-0.35, 0.7}, {-0.22, 0.64}, {-0.1, 0.6}, {0, 0.62}, {0.1, 0.6}, {0.22, 0.64},     // 48–53
        {0.35, 0.7}, {0.22, 0.8}, {0.1, 0.84}, {0, 0.85}, {-0.1, 0.84}, {-0.22, 0.8},      // 54–59
        {-0.28, 0.7}, {-0.1, 0.67}, {0, 0.67}, {0.1, 0.67}, {0.28, 0.7}, {0.1, 0.74}, {0, 0.75}, {-0.1, 0.74},  // 60–67
    };
    for (int i = 27; i < 68; ++i) s[i] = rest[i - 27];
    return s;
}

struct Pose {
    const char* name;
    double scale, degrees, x, y;
};

Shape68 posed(const Pose& pose) {
    Shape68 s = frontalFace();
    const double a = pose.degrees * std::numbers::pi / 180, c = std::cos(a), sn = std::sin(a);
    for (Point2D& p : s) p = {pose.x + pose.scale * (c * p.x - sn * p.y), pose.y + pose.scale * (sn * p.x + c * p.y)};
    return s;
}

class ConstellationPoseTest : public ::testing::TestWithParam<Pose> {};

TEST_P(ConstellationPoseTest, KeepsTheOrderTheToolsRelyOn) {
    const Shape68 shape = posed(GetParam());
    const Constellation65 p = constellationFrom68(shape);
    EXPECT_EQ(test::constellationOrderProblem(p), "");
    // The face is symmetric: the mirror pairs the lip and face passes measure have equal lengths.
    EXPECT_NEAR(test::distance(p[33], p[42]), test::distance(p[29], p[48]), 1e-9 * GetParam().scale);
    EXPECT_NEAR(test::distance(p[42], p[53]), test::distance(p[48], p[57]), 1e-9 * GetParam().scale);
    // The contour runs from the image-left ear over the chin to the image-right ear.
    EXPECT_EQ(p[40], shape[0]);
    EXPECT_EQ(p[45], shape[8]);
    EXPECT_EQ(p[50], shape[16]);
}

INSTANTIATE_TEST_SUITE_P(Poses, ConstellationPoseTest,
                         ::testing::Values(Pose{"frontal", 100, 0, 300, 300}, Pose{"tiltedLeft", 150, -25, 400, 350},
                                           Pose{"tiltedRight", 80, 18, 120, 90},
                                           Pose{"tinyFarFromOrigin", 12, 7, 3000, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pellix::vision
