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

// Partly covered pixels (a soft cut-out edge) keep their own colour, darkened neither by their
// opacity nor by transparent neighbours.
TEST(WorkingFrameTest, ColoursAreStraightAndTakeNoBlackFromTransparentNeighbours) {
    const cv::Vec3b colour(40, 120, 200);
    cv::Mat straight(4, 8, CV_8UC4, cv::Scalar(colour[0], colour[1], colour[2], 255));
    straight.colRange(0, 2).setTo(cv::Scalar(colour[0], colour[1], colour[2], 128));
    straight.colRange(6, 8).setTo(cv::Scalar::all(0));
    const img::Bitmap picture = img::Bitmap::fromStraight(straight);

    const WorkingFrame same = WorkingFrame::fit(ModelInput::from(picture, {}).value(), 8);
    EXPECT_LE(cv::norm(same.colour.at<cv::Vec3b>(1, 0), colour, cv::NORM_INF), 1) << "half covered";
    EXPECT_EQ(same.colour.at<cv::Vec3b>(1, 4), colour);

    // Halved, the pixel over columns 4 and 5 (opaque) and the one over 6 and 7 (transparent).
    const WorkingFrame halved = WorkingFrame::fit(ModelInput::from(picture, {}).value(), 4);
    EXPECT_EQ(halved.colour.at<cv::Vec3b>(0, 2), colour);
    EXPECT_EQ(halved.alpha.at<std::uint8_t>(0, 3), 0);
    EXPECT_EQ(halved.colour.at<cv::Vec3b>(0, 3), colour) << "a hole takes its opaque neighbour's colour";
}

// Regions are taken out through soft masks: what is more than half transparent is taken out.
TEST(WorkingFrameTest, WhatIsLeftIsSampledFromTheNearestPixel) {
    cv::Mat bgra(2, 4, CV_8UC4, cv::Scalar::all(255));
    bgra.col(1).setTo(cv::Scalar::all(0));
    bgra.col(2).setTo(cv::Scalar(150, 150, 150, 150));
    bgra.col(3).setTo(cv::Scalar(10, 10, 10, 10));
    const ModelInput input = inputOf(bgra);
    const cv::Mat doubled = input.alphaAt({8, 4});
    EXPECT_EQ(doubled.type(), CV_8UC1);
    const int kept[] = {255, 0, 255, 0};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(doubled.at<std::uint8_t>(3, x), kept[x / 2]) << x;
}

}  // namespace
}  // namespace pellix::ml
