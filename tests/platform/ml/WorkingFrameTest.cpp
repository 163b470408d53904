#include "platform/ml/WorkingFrame.hpp"

#include <gtest/gtest.h>

namespace pellix::ml {
namespace {

ModelInput inputOf(const cv::Mat& bgra, std::vector<FaceHint> faces = {}) {
    return ModelInput::from(img::Bitmap(bgra), std::move(faces)).value();
}

TEST(WorkingFrameTest, KeepsTheAspectAndMapsPixelEdgesOntoPixelEdges) {
    FaceHint face{};
    face.landmarks68[0] = {-0.5, -0.5};  // the picture's top-left corner
    face.landmarks68[1] = {99.5, 49.5};  // its bottom-right corner
    face.landmarks68[2] = {49.5, 24.5};  // its centre
    const WorkingFrame frame = WorkingFrame::fit(inputOf(cv::Mat(50, 100, CV_8UC4, cv::Scalar::all(255)), {face}), 320);

    ASSERT_EQ(frame.colour.size(), cv::Size(320, 160));
    const auto& mapped = frame.faces.at(0).landmarks68;
    EXPECT_DOUBLE_EQ(mapped[0].x, -0.5);
    EXPECT_DOUBLE_EQ(mapped[0].y, -0.5);
    EXPECT_DOUBLE_EQ(mapped[1].x, 319.5);
    EXPECT_DOUBLE_EQ(mapped[1].y, 159.5);
    EXPECT_DOUBLE_EQ(mapped[2].x, 159.5);
    EXPECT_DOUBLE_EQ(mapped[2].y, 79.5);
}

// Cut-out pixels arrive as transparent black; as colour samples they would pass for dark hair.
TEST(WorkingFrameTest, TransparentPixelsTakeTheColourOfTheNearestOpaquePixel) {
    cv::Mat bgra(4, 8, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    bgra.colRange(4, 8).setTo(cv::Scalar(200, 150, 100, 255));
    bgra.colRange(2, 6).setTo(cv::Scalar::all(0));
    const WorkingFrame frame = WorkingFrame::fit(inputOf(bgra), 8);

    EXPECT_EQ(frame.alpha.at<std::uint8_t>(0, 2), 0);
    EXPECT_EQ(frame.colour.at<cv::Vec3b>(1, 2), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(frame.colour.at<cv::Vec3b>(1, 5), cv::Vec3b(200, 150, 100));
}

}  // namespace
}  // namespace pellix::ml
