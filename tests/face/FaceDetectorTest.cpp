/*
 * Tests the step from detected faces to FaceLandMark objects, first with hand-made observations
 * and then with the portrait. The early tests pass normalised boxes and points to
 * FaceDetector::faceLandmarks, where the results can be worked out on paper; the later ones go
 * through detect, which calls detectFaceFrom and relies on its callback having run by the time the
 * call returns. Two tests also save a marked copy of the picture before they assert anything about
 * the faces, so there is something to look at when an assertion fails.
 */
#include "face/FaceDetector.hpp"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/core/Console.hpp"
#include "tests/platform/vision/ConstellationChecks.hpp"
#include "tests/support/TestSupport.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix {
namespace {
using core::Point2D;
using core::Rect2D;
using core::Size2D;

// ---- The conversion of the vision layer's faces -------------------------------------------

vision::FaceObservation observation(Rect2D box, int pointCount, Point2D point = {0.5, 0.5}) {
    vision::FaceObservation face;
    face.boundingBox = box;
    // The points are fractions of the box, not of the picture, and each region repeats one point,
    // so a test may read any index. Only the first region's length follows pointCount, the count
    // that decides whether a face is kept; the second stays at 68.
    face.landmarks = vision::FaceLandmarks2D{vision::FaceLandmarkRegion2D{std::vector<Point2D>(pointCount, point)},
                                             vision::FaceLandmarkRegion2D{std::vector<Point2D>(68, point)}};
    return face;
}

TEST(FaceDetectorTest, PointsAndBoxesAreTurnedIntoPictureUnitsWithATopLeftOrigin) {
    const Size2D picture{400, 300};
    // A box touching the top edge, its point on the box's top edge; and one resting on the bottom edge.
    const auto faces = FaceDetector::faceLandmarks(
        {observation({{0.25, 0.5}, {0.5, 0.5}}, 65, {0.5, 1}), observation({{0.1, 0}, {0.2, 0.3}}, 65)}, picture);
    ASSERT_EQ(faces.size(), 2u);
    // x is 0.25 + 0.5 × 0.5 = 0.5 of 400, which is 200. y is 0.5 + 1 × 0.5 = 1 counted from the
    // bottom, so it becomes 0 counted from the top.
    EXPECT_EQ(faces[0]->pointAtIndex(0), (Point2D{200, 0}));
    EXPECT_EQ(faces[0]->landmarks68().at(67), (Point2D{200, 0}));
    // Index 64 is the last of 65 points: x = (0.1 + 0.5 × 0.2) × 400 = 80 and y = (1 − 0.5 × 0.3)
    // × 300 = 255.
    EXPECT_EQ(faces[1]->pointAtIndex(64), (Point2D{80, 255}));
    // The detector's box (40, 210, 80, 90) ends at the picture's bottom: its zoom reaches a tenth below.
    const Rect2D zoom = faces[1]->getZoomingRect();
    // A tenth of the width is added on both sides: 40 − 8 = 32, and 80 + 2 × 8 = 96.
    EXPECT_NEAR(zoom.origin.x, 32, 1e-9);
    EXPECT_NEAR(zoom.origin.y + zoom.size.height, 300 + 9, 1e-9);
    EXPECT_NEAR(zoom.size.width, 96, 1e-9);
    // The detector box's width stays; the face box becomes the points' middle 60 %.
    EXPECT_DOUBLE_EQ(faces[1]->boundingBoxWidth().value(), 80);
    // The points all coincide, so both boxes shrink to that point with no size.
    EXPECT_EQ(faces[1]->getModifiedBoundingBox(), (Rect2D{{80, 255}, {0, 0}}));
    EXPECT_EQ(faces[1]->getBoundingBox(), (Rect2D{{80, 255}, {0, 0}}));
}

TEST(FaceDetectorTest, FacesWithTooFewPointsAreDroppedWithoutReordering) {
    // 65 points are just enough and 64 are one too few. The x values 150 = (0.1 + 0.05) × 1000 and
    // 750 = (0.7 + 0.05) × 1000 show that the second result is the third observation, which also
    // keeps its 66th point.
    const auto faces = FaceDetector::faceLandmarks({observation({{0.1, 0.5}, {0.1, 0.1}}, 65),
                                                    observation({{0.4, 0.5}, {0.1, 0.1}}, 64),
                                                    observation({{0.7, 0.5}, {0.1, 0.1}}, 66)},
                                                   {1000, 1000});
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_DOUBLE_EQ(faces[0]->pointAtIndex(0).x, 150);
    EXPECT_DOUBLE_EQ(faces[1]->pointAtIndex(0).x, 750);
    EXPECT_EQ(faces[1]->numberOfPoint(), 66);
}

TEST(FaceDetectorTest, AFaceWithoutPointsEndsThePassAndEarlierFacesStillGetTheirBoxes) {
    vision::FaceObservation withoutPoints = observation({{0.4, 0.5}, {0.1, 0.1}}, 65);
    withoutPoints.landmarks->allPoints.reset();
    vision::FaceObservation withoutLandmarks = withoutPoints;
    withoutLandmarks.landmarks.reset();
    for (const auto& stop : {withoutPoints, withoutLandmarks}) {
        const auto faces = FaceDetector::faceLandmarks(
            {observation({{0.1, 0.5}, {0.1, 0.1}}, 65), stop, observation({{0.7, 0.5}, {0.1, 0.1}}, 65)}, {100, 100});
        // Only the face ahead of the stop comes back. This differs from a face with too few
        // points, which is skipped while the pass goes on to the next one.
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_TRUE(faces[0]->modifiedBoundingBox());
        EXPECT_TRUE(faces[0]->zoomingRect());
    }
}

// ---- Real pictures --------------------------------------------------------------------------


std::vector<FaceLandMarkPtr> detect(const img::Image& image) {
    std::vector<FaceLandMarkPtr> found;
    int calls = 0;
    // The callback writes to locals by reference, which works because it runs inside this call.
    // Counting the calls catches a callback that is left out, repeated or put off until later.
    FaceDetector::detectFaceFrom(image, [&](const std::vector<FaceLandMarkPtr>& faces) {
        found = faces;
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    return found;
}

void writeMarked(const img::Bitmap& picture, const std::vector<FaceLandMarkPtr>& faces, const std::string& name) {
    // Copying a cv::Mat shares its pixels, so without the clone the marks would be drawn into the
    // caller's picture.
    cv::Mat marked = picture.mat().clone();
    for (const auto& face : faces) {
        const Rect2D box = face->getModifiedBoundingBox();
        cv::rectangle(marked, cv::Rect(box.origin.x, box.origin.y, box.size.width, box.size.height), {255, 0, 0, 255});
        for (const Point2D& p : face->landmarkPoint()) cv::circle(marked, {int(p.x), int(p.y)}, 2, {0, 255, 0, 255}, -1);
    }
    img::Image::make(img::Bitmap(marked))->writePNG(test::outputPath(name));
}

TEST(FaceDetectorTest, FindsThePortraitsFaceWithItsPointsInOrder) {
    const auto faces = detect(*img::Image::make(test::portraitBitmap()));
    writeMarked(test::portraitBitmap(), faces, "face_detector_portrait.png");
    ASSERT_EQ(faces.size(), 1u);
    const FaceLandMark& face = *faces[0];
    ASSERT_EQ(face.numberOfPoint(), 65);
    EXPECT_EQ(face.landmarks68().size(), 68u);
    EXPECT_EQ(test::constellationOrderProblem(face.landmarkPoint()), "");
    // The face is left of centre in the upper third: ear to ear about 170…280, brows to chin about 95…195.
    const Rect2D tight = face.getModifiedBoundingBox();
    EXPECT_GT(tight.minX(), 150);
    EXPECT_LT(tight.maxX(), 300);
    EXPECT_GT(tight.minY(), 70);
    EXPECT_LT(tight.maxY(), 215);
    EXPECT_TRUE(face.getZoomingRect().contains({tight.midX(), tight.midY()}));
    // The zooming rect is 1.2 times as wide as the detector's box, so dividing gives that box's
    // width back, just as 96 / 1.2 = 80 in the hand-made case.
    EXPECT_NEAR(face.boundingBoxWidth().value(), face.getZoomingRect().width() / 1.2, 1e-9);
}

TEST(FaceDetectorTest, TurnedAndScaledPicturesGivePointsInTheUnitsOfTheirUprightSize) {
    // Not square, so a quarter turn that swapped the axes the wrong way would show; small, so
    // four analyses stay quick (the search enlarges it).
    cv::Mat small;
    cv::resize(test::portraitBitmap().mat()(cv::Rect(0, 0, 512, 400)), small, {256, 200}, 0, 0, cv::INTER_AREA);
    const img::Bitmap upright(small);
    const auto reference = detect(*img::Image::make(upright));
    ASSERT_EQ(reference.size(), 1u);
    struct Case {
        const char* name;
        img::ImagePtr image;
        double unitsPerPixel;
    };
    // The pixels are turned or flipped first and then labelled with the orientation that undoes
    // it, so each picture stands upright exactly like the reference. Left is undone by right,
    // while the mirroring undoes itself. At scale 2 the same pixels measure half as many units, so
    // pixel 100 is expected at 50.
    const Case cases[] = {
        {"turned right", img::Image::make(img::drawUpright(upright, img::Orientation::left), 1, img::Orientation::right), 1},
        {"mirrored", img::Image::make(img::drawUpright(upright, img::Orientation::downMirrored), 1,
                                      img::Orientation::downMirrored), 1},
        {"scale 2", img::Image::make(upright, 2), 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto faces = detect(*c.image);
        ASSERT_EQ(faces.size(), 1u);
        for (int i = 0; i < 65; ++i) {
            EXPECT_NEAR(faces[0]->pointAtIndex(i).x, reference[0]->pointAtIndex(i).x * c.unitsPerPixel, 1e-9) << i;
            EXPECT_NEAR(faces[0]->pointAtIndex(i).y, reference[0]->pointAtIndex(i).y * c.unitsPerPixel, 1e-9) << i;
        }
    }
}

TEST(FaceDetectorTest, TwoFacesSideBySideComeLeftToRight) {
    cv::Mat twice;
    cv::hconcat(test::portraitBitmap().mat(), test::portraitBitmap().mat(), twice);
    const img::Bitmap picture(twice);
    const auto faces = detect(*img::Image::make(picture));
    writeMarked(picture, faces, "face_detector_two_faces.png");
    ASSERT_EQ(faces.size(), 2u);
    // Each copy of the portrait is 512 pixels wide, so the seam lies at 512 and neither face may
    // cross it.
    EXPECT_LT(faces[0]->getModifiedBoundingBox().maxX(), 512);
    EXPECT_GT(faces[1]->getModifiedBoundingBox().minX(), 512);
    for (const auto& face : faces) EXPECT_EQ(test::constellationOrderProblem(face->landmarkPoint()), "");
    // The same face twice: the points match up to a few pixels of box placement.
    for (int i = 0; i < 65; ++i)
        EXPECT_NEAR(faces[1]->pointAtIndex(i).x - 512, faces[0]->pointAtIndex(i).x, 4) << i;
}

TEST(FaceDetectorTest, PicturesWithoutFacesGiveAnEmptyList) {
    struct Case {
        const char* name;
        img::Bitmap pixels;
        const char* printed;  // empty when nothing went wrong
    };
    const Case cases[] = {
        {"no pixels", img::Bitmap(), "no pixels"},
        {"one pixel", img::Bitmap(1, 1), ""},
        {"blank", img::Bitmap(320, 240), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a capture of its own, or the line printed for the picture without pixels
        // would count against the cases that must print nothing. detect still expects its one
        // callback for these pictures.
        core::ConsoleCapture console;
        EXPECT_TRUE(detect(*img::Image::make(c.pixels)).empty());
        if (*c.printed)
            EXPECT_TRUE(console.contains(c.printed));
        else
            EXPECT_TRUE(console.lines().empty());
    }
}

}  // namespace
}  // namespace pellix
