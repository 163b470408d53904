#include "face/GraySegmentFilter.hpp"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

namespace pellix {
namespace {

img::ImagePtr solidPicture(int width, int height, cv::Scalar bgra) {
    return img::Image::make(img::Bitmap(cv::Mat(height, width, CV_8UC4, bgra)));
}

cv::Vec4b at(const img::ImagePtr& picture, int x, int y) { return picture->pixels()->mat().at<cv::Vec4b>(y, x); }

TEST(GraySegmentFilter, GreyOutsideTheMaskColourInsideAndAMixAlongSoftEdges) {
    GraySegmentFilter filter;
    struct Case {
        cv::Scalar source;  // blue, green, red, alpha
        int mask;
        cv::Vec4b expected;
    };
    // Grey of red is 0.299: 76 of 255. A mask of 128 (0.502) mixes half of each. Grey of
    // (red 40, green 200, blue 100) is 0.299 × 40 + 0.587 × 200 + 0.114 × 100 = 140.8, so that
    // each channel's weight shows (green and blue swapped would give 93.5).
    const cv::Scalar red{0, 0, 255, 255}, mixed{100, 200, 40, 255};
    const Case cases[] = {{red, 0, {76, 76, 76, 255}},       {red, 255, {0, 0, 255, 255}},
                          {red, 128, {38, 38, 166, 255}},     {mixed, 0, {141, 141, 141, 255}},
                          {mixed, 255, {100, 200, 40, 255}},  {mixed, 128, {120, 171, 90, 255}}};
    for (const Case& c : cases) {
        filter.inputImage = solidPicture(8, 6, c.source);
        filter.maskImage = solidPicture(8, 6, {0, 0, double(c.mask), 255});
        const auto out = filter.outputImage();
        ASSERT_TRUE(out);
        const cv::Vec4b p = at(out, 3, 3);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(p[i], c.expected[i], 1) << c.source << " mask " << c.mask << " channel " << i;
    }
    // 0.5 on (1, 0, 0) is (0.6495, 0.1495, 0.1495).
    filter.inputImage = solidPicture(8, 6, red);
    filter.maskImage = solidPicture(8, 6, {0, 0, 127.5, 255});
    EXPECT_NEAR(at(filter.outputImage(), 3, 3)[2], 0.6495 * 255, 1);
}

TEST(GraySegmentFilter, TheMaskIsScaledByTheWidthsFromTheBottomLeftCorner) {
    GraySegmentFilter filter;
    filter.inputImage = solidPicture(8, 8, {0, 0, 255, 255});
    // A mask half as wide and a quarter as high: scaled by two, it covers the bottom half only, its
    // left column white.
    cv::Mat mask(2, 4, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    mask.col(0).setTo(cv::Scalar(0, 0, 255, 255));
    filter.maskImage = img::Image::make(img::Bitmap(mask));
    const auto out = filter.outputImage();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelWidth(), 8);
    EXPECT_EQ(at(out, 0, 6)[2], 255) << "coloured under the white column";
    EXPECT_EQ(at(out, 6, 6)[2], 76) << "grey under the black";
    EXPECT_EQ(at(out, 0, 1)[2], 76) << "grey above the mask";
}

TEST(GraySegmentFilter, EitherInputMissingGivesNothing) {
    GraySegmentFilter filter;
    EXPECT_EQ(filter.outputImage(), nullptr);
    filter.inputImage = solidPicture(4, 4, {1, 2, 3, 255});
    EXPECT_EQ(filter.outputImage(), nullptr);
    filter.maskImage = img::Image::make(img::Bitmap());
    EXPECT_EQ(filter.outputImage(), nullptr);
}

}  // namespace
}  // namespace pellix
