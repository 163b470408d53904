#include "platform/ml/MaskDrawing.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <opencv2/imgproc.hpp>
#include <string>

namespace pellix::ml {
namespace {

// A dilation worked over around a mask's pixels gives the bytes of one over the whole mask, wherever
// the pixels lie: in the middle, against the frame's sides and corners, far apart, or not at all.
TEST(MaskDrawingTest, DilatedAroundIsTheWholeMasksDilation) {
    struct Case {
        std::string name;
        int side;
        std::function<void(cv::Mat&)> draw;
    };
    const Case cases[] = {
        {"a blob in the middle", 31, [](cv::Mat& m) { cv::circle(m, {100, 70}, 20, cv::Scalar(255), cv::FILLED); }},
        {"a blob against the left and top", 21, [](cv::Mat& m) { cv::rectangle(m, cv::Rect(0, 0, 15, 40), cv::Scalar(255), cv::FILLED); }},
        {"a pixel in the bottom-right corner", 9, [](cv::Mat& m) { m.at<std::uint8_t>(m.rows - 1, m.cols - 1) = 255; }},
        {"pixels near every side", 15,
         [](cv::Mat& m) {
             m.at<std::uint8_t>(3, 90) = m.at<std::uint8_t>(m.rows - 4, 40) = 255;
             m.at<std::uint8_t>(60, 2) = m.at<std::uint8_t>(80, m.cols - 3) = 255;
         }},
        {"a side wider than the frame", 251, [](cv::Mat& m) { m.at<std::uint8_t>(50, 60) = 255; }},
        {"grey levels", 7, [](cv::Mat& m) { cv::line(m, {20, 30}, {150, 120}, cv::Scalar(90), 3); }},
        {"nothing", 11, [](cv::Mat&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat mask = cv::Mat::zeros(150, 200, CV_8U);
        c.draw(mask);
        cv::Mat whole;
        cv::dilate(mask, whole, cv::getStructuringElement(cv::MORPH_ELLIPSE, {c.side, c.side}));
        const cv::Mat around = dilatedAround(mask, c.side);
        ASSERT_EQ(around.size(), mask.size());
        ASSERT_EQ(around.type(), CV_8UC1);
        EXPECT_EQ(cv::countNonZero(around != whole), 0);
    }
}

}  // namespace
}  // namespace pellix::ml
