/*
 * Sends bitmaps through the landmark request and checks what the request holds afterwards: boxes
 * and points on success, an error text and an empty result list on failure. A portrait scaled down
 * once is reused, and its upright analysis is the reference for turned copies of the same pixels.
 * One test swaps the static model path and has to put it back before an assertion can end it
 * early.
 */
#include "platform/vision/SequenceRequestHandler.hpp"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/vision/ShapeModel.hpp"
#include "tests/support/TestSupport.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix::vision {
namespace {
using img::Orientation;

const img::Bitmap& portrait() { return test::portraitBitmap(); }

// A quarter-size copy, enlarged for the search, keeps the many analyses below quick.
const img::Bitmap& smallPortrait() {
    // Built by the first call and kept until the program ends, so the returned reference stays
    // valid across tests.
    static const img::Bitmap small = [] {
        cv::Mat pixels;
        cv::resize(portrait().mat(), pixels, {256, 256}, 0, 0, cv::INTER_AREA);
        return img::Bitmap(pixels);
    }();
    return small;
}

std::vector<FaceObservation> facesIn(const img::Bitmap& pixels, Orientation orientation = Orientation::up) {
    DetectFaceLandmarksRequest request;
    // A failed analysis is recorded but does not stop here, so callers check the number of faces
    // before they index the list.
    const auto performed = SequenceRequestHandler().perform(request, pixels, orientation);
    EXPECT_TRUE(performed) << performed.error();
    return request.results();
}

TEST(SequenceRequestHandlerTest, FindsThePortraitsFaceWithItsPointsNormalisedToTheBox) {
    const auto faces = facesIn(portrait());
    ASSERT_EQ(faces.size(), 1u);
    const FaceObservation& face = faces[0];
    // The face sits left of centre in the upper half; the box is normalised with y upwards.
    const core::Rect2D& box = face.boundingBox;
    EXPECT_GT(box.minX(), 0.25);
    EXPECT_LT(box.maxX(), 0.6);
    EXPECT_GT(box.minY(), 0.5);
    EXPECT_LT(box.maxY(), 0.95);
    EXPECT_NEAR(box.width(), box.height(), 0.02);

    // The lines below dereference these optional parts, so a missing one has to end the test here.
    ASSERT_TRUE(face.landmarks && face.landmarks->allPoints && face.landmarks->points68);
    const auto& points = face.landmarks->allPoints->normalizedPoints;
    ASSERT_EQ(face.landmarks->allPoints->pointCount(), 65);
    EXPECT_EQ(face.landmarks->points68->pointCount(), 68);
    // Points are measured in box sides and may lie outside the detected box, so up to 0.3 of a
    // side is allowed beyond each edge.
    for (const core::Point2D& p : points) {
        EXPECT_GT(p.x, -0.3);
        EXPECT_LT(p.x, 1.3);
        EXPECT_GT(p.y, -0.3);
        EXPECT_LT(p.y, 1.3);
    }
    // Normalised with y upwards: the chin is below the brows, the image-left ear left of the right.
    EXPECT_LT(points[45].y, points[2].y);
    EXPECT_LT(points[40].x, points[50].x);
}

// The stored pixels of a picture that shows `upright` when turned by `orientation`.
img::Bitmap storedFor(const img::Bitmap& upright, Orientation orientation) {
    // Left and right are quarter turns that undo each other. A half turn, a mirroring or a
    // transposition undoes itself, so the other values are their own inverse.
    const Orientation inverse = orientation == Orientation::left    ? Orientation::right
                                : orientation == Orientation::right ? Orientation::left
                                                                    : orientation;
    return img::drawUpright(upright, inverse);
}

TEST(SequenceRequestHandlerTest, EveryOrientationIsAnalysedUpright) {
    const img::Bitmap& upright = smallPortrait();
    const auto reference = facesIn(upright);
    ASSERT_EQ(reference.size(), 1u);
    // The cast relies on the eight orientations being numbered 0 to 7.
    for (int raw = 0; raw < 8; ++raw) {
        const auto orientation = static_cast<Orientation>(raw);
        SCOPED_TRACE("orientation " + std::to_string(raw));
        const img::Bitmap stored = storedFor(upright, orientation);
        // Proves the fixture first: a largest difference of 0 means the turned copy comes back
        // pixel for pixel, so a deviation below stems from the analysis and not from storedFor.
        ASSERT_EQ(cv::norm(img::drawUpright(stored, orientation).mat(), upright.mat(), cv::NORM_INF), 0);
        const auto faces = facesIn(stored, orientation);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].boundingBox, reference[0].boundingBox);
        const auto& got = faces[0].landmarks->allPoints->normalizedPoints;
        const auto& want = reference[0].landmarks->allPoints->normalizedPoints;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
        }
    }
}

img::Bitmap gradient(int width, int height) {
    img::Bitmap b(width, height);
    // Values wrap at 256, so in the 3000-pixel strip the column at x = 256 starts again at 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.mat().at<cv::Vec4b>(y, x) = cv::Vec4b(x % 256, y % 256, 128, 255);
    return b;
}

TEST(SequenceRequestHandlerTest, BadInputGivesNoFacesAndErrorsOnlyWhereTheresNothingToAnalyse) {
    struct Case {
        const char* name;
        img::Bitmap pixels;
        int revision;
        const char* error;  // empty when the analysis succeeds
    };
    const Case cases[] = {
        {"no pixels", img::Bitmap(), DetectFaceLandmarksRequest::revision2, "no pixels"},
        {"one pixel", gradient(1, 1), DetectFaceLandmarksRequest::revision2, ""},
        {"thin strip", gradient(3000, 2), DetectFaceLandmarksRequest::revision2, ""},
        {"no face", gradient(320, 240), DetectFaceLandmarksRequest::revision2, ""},
        {"unknown revision", gradient(64, 64), 3, "revision 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetectFaceLandmarksRequest request;
        request.setRevision(c.revision);
        const auto performed = SequenceRequestHandler().perform(request, c.pixels);
        EXPECT_EQ(performed.ok(), std::string(c.error).empty()) << performed.error();
        // The expected text is a fragment of the message. For rows that succeed, the search for an
        // empty fragment matches at position 0, so no separate branch is needed.
        EXPECT_NE(performed.error().find(c.error), std::string::npos) << performed.error();
        EXPECT_TRUE(request.results().empty());
    }
}

TEST(SequenceRequestHandlerTest, MissingModelFailsAndClearsEarlierResults) {
    DetectFaceLandmarksRequest request;
    // The request must hold a face before the failing run; otherwise the empty list at the end
    // would not show that anything was cleared.
    ASSERT_TRUE(SequenceRequestHandler().perform(request, smallPortrait()));
    ASSERT_FALSE(request.results().empty());
    const auto saved = ShapeModel::path();
    ShapeModel::setPath("/nonexistent/shape_predictor_68_face_landmarks.dat");
    const auto performed = SequenceRequestHandler().perform(request, smallPortrait());
    // Restored before the assertions, because a failing ASSERT returns at once and would leave
    // later tests with the missing path.
    ShapeModel::setPath(saved);
    ASSERT_FALSE(performed);
    EXPECT_NE(performed.error().find("/nonexistent/shape_predictor_68_face_landmarks.dat"), std::string::npos);
    EXPECT_TRUE(request.results().empty());
}

}  // namespace
}  // namespace pellix::vision
