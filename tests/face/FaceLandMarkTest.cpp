/*
 * Tests the geometry FaceLandMark derives from its points: the stored boxes, the crop boxes, the
 * kind of each point and the moved eye and lip points. Stored boxes change when
 * calculateBoundingBoxes or adjustLipPoints runs and depend on the detector's box set beforehand,
 * whereas crop boxes are worked out from the current points at each request. The faces are built
 * from a few points or from a ladder of evenly spaced ones, so the expected numbers can be checked
 * by hand.
 */
#include "face/FaceLandMark.hpp"

#include <gtest/gtest.h>

#include "platform/core/Console.hpp"

namespace pellix {
namespace {
using core::Point2D;
using core::Rect2D;
using core::Size2D;

Rect2D rect(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }

// Compares with a small tolerance because sizes scaled by fractions such as 1.2 need not come out
// exact in floating point.
void expectNear(const Rect2D& got, const Rect2D& want) {
    EXPECT_NEAR(got.origin.x, want.origin.x, 1e-9);
    EXPECT_NEAR(got.origin.y, want.origin.y, 1e-9);
    EXPECT_NEAR(got.size.width, want.size.width, 1e-9);
    EXPECT_NEAR(got.size.height, want.size.height, 1e-9);
}

// Adds the points and nothing more; a test that reads the stored boxes has to call
// calculateBoundingBoxes itself.
FaceLandMark withPoints(std::initializer_list<Point2D> points) {
    FaceLandMark face;
    for (const Point2D& p : points) face.addPoint(p);
    return face;
}

TEST(FaceLandMarkTest, StartsEmpty) {
    const FaceLandMark face;
    EXPECT_EQ(face.numberOfPoint(), 0);
    EXPECT_EQ(face.maxLipDistance(), 0);
    EXPECT_FALSE(face.boundingBoxWidth());
    EXPECT_FALSE(face.boundingBox());
    EXPECT_FALSE(face.modifiedBoundingBox());
    EXPECT_FALSE(face.zoomingRect());
    EXPECT_TRUE(face.landmarks68().empty());
}

TEST(FaceLandMarkTest, BoxesFollowThePointsFromTheirStartingExtremes) {
    struct Case {
        const char* name;
        FaceLandMark face;
        Rect2D tight, middle;
    };
    // The middle box starts a fifth of the width further in and is 60 % as wide, with the height
    // unchanged: 100 + 0.2 × 100 = 120 and 0.6 × 100 = 60. Without points the minimum reads 10000
    // and the maximum 0, hence the negative sizes. Points beyond 10000 still get their true
    // minimum.
    Case cases[] = {
        {"no points", withPoints({}), rect(10000, 10000, -10000, -10000), rect(8000, 10000, -6000, -10000)},
        // The maxima start at 0, so a negative coordinate is boxed together with 0.
        {"one negative point", withPoints({{-5, 20}}), rect(-5, 20, 5, 0), rect(-4, 20, 3, 0)},
        {"face", withPoints({{100, 50}, {200, 80}, {150, 180}}), rect(100, 50, 100, 130), rect(120, 50, 60, 130)},
        {"face beyond 10000 px", withPoints({{12000, 10500}, {12100, 10600}}), rect(12000, 10500, 100, 100),
         rect(12020, 10500, 60, 100)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The middle box must come from the points each time. Narrowing the stored box again would
        // leave the face 36 wide on the second run instead of 60.
        for (int run = 0; run < 2; ++run) {  // a second run changes nothing
            c.face.calculateBoundingBoxes();
            EXPECT_EQ(c.face.getModifiedBoundingBox(), c.tight);
            EXPECT_EQ(c.face.getBoundingBox(), c.middle);
        }
    }
}

TEST(FaceLandMarkTest, ZoomingRectComesOnceFromTheDetectorsBox) {
    FaceLandMark face = withPoints({{100, 50}, {200, 80}, {150, 180}});
    // The detector's box has to be set before the calculation, which makes the zooming rect from
    // it and then replaces it with the points' middle box. Sideways the rect gains 10 at each end;
    // it starts 50 higher and ends at 335 + 13.5 = 348.5.
    face.setBoundingBox(rect(100, 200, 100, 135));
    face.calculateBoundingBoxes();
    const Rect2D zoom = face.getZoomingRect();
    expectNear(zoom, rect(90, 150, 120, 198.5));
    EXPECT_EQ(face.getBoundingBox(), rect(120, 50, 60, 130));
    face.setPoint(0, {90, 40});
    face.calculateBoundingBoxes();
    // Made again from the stored box, now only 60 wide, the rect would come out 72 wide instead of
    // 120.
    EXPECT_EQ(face.getZoomingRect(), zoom);
    EXPECT_EQ(face.getModifiedBoundingBox(), rect(90, 40, 110, 140));
}

TEST(FaceLandMarkTest, CropBoxesAreCutToThePicture) {
    struct Case {
        const char* name;
        std::initializer_list<Point2D> points;
        Size2D picture;
        Rect2D clamped, large, mid;
    };
    // From a tight box of 20 × 30 at (100, 100), the large box starts two widths left and one and
    // a half heights up, at (60, 55), and measures 5 × 20 by 5 × 30. The middle one starts one
    // width left and one height up, at (80, 70), and measures 2 × 20 by 2.5 × 30. Origins lose
    // their fractions, 61.5 becoming 61, and the picture's edges cut whatever sticks out.
    const Case cases[] = {
        {"inside", {{100, 100}, {120, 130}}, {1000, 1000}, rect(100, 100, 20, 30), rect(60, 55, 100, 150),
         rect(80, 70, 40, 75)},
        {"over the top-left corner", {{-10, 5}, {90, 55}}, {80, 40}, rect(0, 5, 80, 35), rect(0, 0, 80, 40),
         rect(0, 0, 80, 40)},
        {"near the bottom-right corner", {{900, 900}, {980, 990}}, {1000, 1000}, rect(900, 900, 80, 90),
         rect(740, 765, 260, 235), rect(820, 810, 160, 190)},
        // 2.5 × 29.96 is 74.9, cut to 74; the large box keeps its fractions.
        {"fractional", {{100.5, 100}, {120, 129.96}}, {1000, 1000}, rect(100.5, 100, 19.5, 129.96 - 100),
         rect(61, 55, 97.5, 5 * (129.96 - 100)), rect(81, 70, 39, 74)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaceLandMark face = withPoints(c.points);
        EXPECT_EQ(face.clampedBoundingBox(c.picture), c.clamped);
        EXPECT_EQ(face.getLargeBoundingBoxWithImageSize(c.picture), c.large);
        EXPECT_EQ(face.getMidLargeBoundingBoxWithImageSize(c.picture), c.mid);
    }
}

// The mask queue computes crop boxes while the main thread reads the stored boxes: the crop
// boxes follow the moved points and leave the stored boxes as the last calculation made them.
TEST(FaceLandMarkTest, CropBoxesFollowMovedPointsWithoutTouchingTheStoredBoxes) {
    FaceLandMark face = withPoints({{100, 100}, {120, 130}});
    face.calculateBoundingBoxes();
    // The points now span (90, 80) to (120, 130), 30 × 50, so the middle crop is 60 × 125 from
    // (60, 30). The stored boxes still describe the old span of 20 × 30.
    face.setPoint(0, {90, 80});
    EXPECT_EQ(face.clampedBoundingBox({1000, 1000}), rect(90, 80, 30, 50));
    EXPECT_EQ(face.getMidLargeBoundingBoxWithImageSize({1000, 1000}), rect(60, 30, 60, 125));
    EXPECT_EQ(face.getModifiedBoundingBox(), rect(100, 100, 20, 30));
    EXPECT_EQ(face.getBoundingBox(), rect(104, 100, 12, 30));
}

TEST(FaceLandMarkTest, PointTypesOfTheOldLayout) {
    using T = LandMarkPointType;
    // Both ends of each range are listed with their neighbours, so a bound that is off by one
    // shows up. The face has no points: the type depends on the index alone.
    const std::pair<int, T> cases[] = {
        {-1, T::NONE}, {0, T::LeftEyeType}, {5, T::LeftEyeType}, {6, T::LeftEyePupilType}, {7, T::RightEyeType},
        {12, T::RightEyeType}, {13, T::RightEyePupilType}, {14, T::NONE}, {25, T::NONE}, {26, T::LipType},
        {45, T::LipType}, {46, T::NONE}, {75, T::NONE}, {76, T::LeftEyeType}, {77, T::LeftEyeType},
        {78, T::RightEyeType}, {79, T::RightEyeType}, {80, T::NONE},
    };
    const FaceLandMark face;
    for (const auto& [index, type] : cases) EXPECT_EQ(face.pointType(index), type) << "index " << index;
}

// Point i at (i, 0), so each moved point shows which point it was pushed away from.
FaceLandMark ladder(int count) {
    FaceLandMark face;
    for (int i = 0; i < count; ++i) face.addPoint({static_cast<double>(i), 0});
    return face;
}

TEST(FaceLandMarkTest, EyeExtensionPointsGoBeyondTheCorners) {
    // Thirteen points fill indices 0 to 12, so the four new ones land at 13 to 16. Each second
    // point is measured from the first one already moved, giving 2.3 + 2.42 = 4.72; measured from
    // N1 it would be 4.7.
    FaceLandMark face = ladder(13);
    face.addEyeExtensionPoints();
    ASSERT_EQ(face.numberOfPoint(), 17);
    // M1 = 4.5, N1 = 2.5: q1 = 4.5 − 2.2 = 2.3, q2 = 2.3 + 2.2 × 1.1; likewise around M2 = 11.5, N2 = 9.5.
    const double want[] = {2.3, 2.3 + 2.2 * 1.1, 9.3, 9.3 + 2.2 * 1.1};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(face.pointAtIndex(13 + k).x, want[k], 1e-12) << k;
}

TEST(FaceLandMarkTest, AdjustLipPointsMovesPointsOutwardAndMeasuresTheLips) {
    FaceLandMark face = ladder(46);
    face.setBoundingBox(rect(100, 200, 100, 135));
    core::ConsoleCapture console;
    face.adjustLipPoints();
    expectNear(face.getBoundingBox(), rect(90, 150, 120, 198.5));
    // A point moves away from its anchor by the factor: 44 − 5 × 1.15 = 38.25, 28 + 14 × 1.25 =
    // 45.5 and 4 − 2 × 1.2 = 1.6.
    EXPECT_DOUBLE_EQ(face.pointAtIndex(39).x, 38.25);  // from 44 by 1.15
    EXPECT_DOUBLE_EQ(face.pointAtIndex(42).x, 45.5);   // from 28 by 1.25
    EXPECT_DOUBLE_EQ(face.pointAtIndex(2).x, 1.6);     // from 4 by 1.2
    EXPECT_EQ(face.numberOfPoint(), 50);
    // Measured after the move, 45.5 − 28; the unmoved points would give 14.
    EXPECT_DOUBLE_EQ(face.maxLipDistance(), 17.5);     // |P28 − P42|
    EXPECT_TRUE(console.contains("Max Lip height: 17.5"));
}

TEST(FaceLandMarkDeathTest, ReadingAnAbsentBoxStopsWithItsName) {
    const FaceLandMark face;
    // The statement runs in a child process, so the stop ends only that process, and the text is
    // matched against what it wrote to stderr.
    EXPECT_DEATH(face.getZoomingRect(), "zoomingRect is not set");
}

}  // namespace
}  // namespace pellix
