/*
 * Runs the face search on one portrait scaled to chosen square sizes, and holds its boxes against
 * a direct run of dlib or against its own boxes at another size. Both sides read the same kind of
 * grey single-channel picture, and dlib's rectangles are turned into the search's own box type so
 * that whole lists can be compared.
 */
#include "platform/vision/FaceFinder.hpp"

#include <gtest/gtest.h>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/imgproc.hpp>

#include "platform/image/Image.hpp"
#include "tests/support/TestSupport.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix::vision {
namespace {

cv::Mat portraitGrey(int side) {
    cv::Mat grey, out;
    cv::cvtColor(test::portraitBitmap().mat(), grey, cv::COLOR_BGRA2GRAY);
    cv::resize(grey, out, {side, side}, 0, 0, side < grey.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

std::vector<core::Rect2D> sortedBoxes(const std::vector<dlib::rectangle>& rects) {
    std::vector<core::Rect2D> boxes;
    for (const auto& r : rects)
        boxes.push_back({{double(r.left()), double(r.top())}, {double(r.width()), double(r.height())}});
    // find() is compared element by element with this list, so it has to return its boxes from
    // left to right as well.
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.origin.x < b.origin.x; });
    return boxes;
}

// At the working size the search must find exactly what dlib's detector finds in one thread.
TEST(FaceFinderTest, MatchesDlibsDetectorAtTheWorkingSize) {
    cv::Mat two;
    cv::hconcat(portraitGrey(500), portraitGrey(500), two);
    auto detector = dlib::get_frontal_face_detector();
    const auto want = sortedBoxes(detector(dlib::cv_image<unsigned char>(two), FaceFinder::minimumConfidence));
    EXPECT_EQ(want.size(), 2u);
    EXPECT_EQ(FaceFinder().find(two), want);
}

// The face of a 256-pixel portrait is smaller than the detector's window until enlarged.
TEST(FaceFinderTest, SmallPicturesAreEnlargedForTheSearch) {
    const auto large = FaceFinder().find(portraitGrey(512));
    const auto small = FaceFinder().find(portraitGrey(256));
    ASSERT_EQ(large.size(), 1u);
    ASSERT_EQ(small.size(), 1u);
    // Boxes are in pixels of the picture passed in, so the 256 result is doubled to meet the 512
    // one.
    EXPECT_NEAR(small[0].midX() * 2, large[0].midX(), 6);
    EXPECT_NEAR(small[0].midY() * 2, large[0].midY(), 6);
    EXPECT_NEAR(small[0].width() * 2, large[0].width(), 12);
}

}  // namespace
}  // namespace pellix::vision
