// Colour steps left pending through a chain: a program that reads only its own rows takes them row
// by row, a dissolve over a picture and its own stepped self stays pending, and either way the
// pixels are those of computing every frame in full. Frame memory is reused.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/filters/Adjustments.hpp"
#include "platform/filters/DissolveBlendFilter.hpp"
#include "platform/filters/FrameMemory.hpp"
#include "platform/filters/ProgramFilter.hpp"
#include "platform/filters/ToneCurveFilter.hpp"
#include "tests/platform/filters/FilterTestSupport.hpp"

namespace pellix::filters {
namespace {

// Copies its input.
void copyRow(const ProgramRow& row) { std::memcpy(row.output, row.inputs[0], std::size_t(row.width) * 4); }

// The portrait with a band at half opacity, premultiplied.
img::ImagePtr partlyTranslucent() {
    cv::Mat pixels = pellix::test::portraitBitmap().mat().clone();
    cv::Mat band = pixels.rowRange(100, 140);
    cv::multiply(band, cv::Scalar(0.5, 0.5, 0.5, 0.5), band);
    return img::Image::make(img::Bitmap(pixels));
}

TEST(PendingSteps, AProgramReadingItsOwnRowsSeesTheStepsAsAFullFrameWould) {
    for (bool translucent : {false, true}) {
        SCOPED_TRACE(translucent);
        const img::ImagePtr picture = translucent ? partlyTranslucent() : pellix::test::portraitImage();
        img::ImagePtr results[2];
        for (bool rowByRow : {false, true}) {
            auto exposure = std::make_shared<ExposureFilter>();
            exposure->setExposure(-0.7f);
            auto curve = std::make_shared<ToneCurveFilter>();
            curve->setRgbCompositeControlPoints({{0, 0}, {0.3, 0.5}, {1, 1}});
            auto program = std::make_shared<ProgramFilter>(1, copyRow);
            program->setReadsOwnRowOnly(rowByRow);
            exposure->addTarget(curve);
            curve->addTarget(program);
            results[rowByRow] = test::through(program, exposure, picture);
        }
        ASSERT_TRUE(results[0] && results[1]);
        EXPECT_LE(test::maxDifference(*results[0]->pixels(), *results[1]->pixels()), 1);
    }
}

// A step on each channel alone: a different curve for each.
class ChannelCurves : public ColourStage {
public:
    void apply(const ColourRow& row) const override {
        for (int i = 0; i < row.count; ++i) {
            row.red[i] = std::sqrt(row.red[i]);
            row.green[i] = row.green[i] * row.green[i];
            row.blue[i] = 1 - row.blue[i];
        }
    }
    bool isPerChannel() const override { return true; }
};

TEST(PendingSteps, PerChannelStepsOverAWholeFrameGiveTheBytesOfTheRowReader) {
    // A whole frame reads its opaque rows through byte tables many pixels at a time where the
    // processor allows, a row reader pixel by pixel: at every width, with or without a translucent
    // pixel in the row, the bytes are the same.
    const ColourStages stages{std::make_shared<ChannelCurves>()};
    const auto rows = ChannelSteps::of(stages);
    ASSERT_TRUE(rows);
    cv::RNG random(5);
    for (const int width : {1, 15, 16, 17, 63, 64, 65, 301}) {
        SCOPED_TRACE(width);
        cv::Mat picture(3, width, CV_8UC4);
        random.fill(picture, cv::RNG::UNIFORM, 0, 256);
        for (int y = 0; y < picture.rows; ++y)
            for (int x = 0; x < width; ++x) {
                auto& p = picture.at<cv::Vec4b>(y, x);
                p[3] = y == 1 && x == width / 2 ? 140 : 255;
                for (int c = 0; c < 3; ++c) p[c] = std::min(p[c], p[3]);
            }
        img::Bitmap whole(width, picture.rows);
        applyColourStages(img::Bitmap(picture), whole, stages);
        std::vector<std::uint8_t> row(std::size_t(width) * 4);
        for (int y = 0; y < picture.rows; ++y) {
            rows->applyRow(picture.ptr(y), row.data(), width);
            EXPECT_EQ(std::memcmp(row.data(), whole.row(y), row.size()), 0) << "row " << y;
        }
    }
}

TEST(PendingSteps, ADissolveOverAPictureAndItsSteppedSelfStaysPendingAndMatchesTheFullBlend) {
    const img::ImagePtr picture = pellix::test::portraitImage();
    for (float mix : {0.0f, 0.3f, 0.8f, 1.0f}) {
        SCOPED_TRACE(mix);
        auto source = PictureSource::make(picture);
        auto curve = std::make_shared<ToneCurveFilter>();
        curve->setRgbCompositeControlPoints({{0, 0}, {0.47, 0.57}, {1, 1}});
        auto dissolve = std::make_shared<DissolveBlendFilter>();
        dissolve->setMix(mix);
        source->addTarget(dissolve, 0);
        source->addTarget(curve);
        curve->addTarget(dissolve, 1);
        dissolve->useNextFrameForImageCapture();
        source->processImage();
        ASSERT_TRUE(dissolve->framebufferForOutput()->pendingBase()) << "no pass of its own";
        const img::ImagePtr pending = dissolve->imageFromCurrentFramebuffer();
        // The same blend worked out in full from the curved picture.
        const img::ImagePtr curved = test::through(curve, picture);
        cv::Mat expected;
        cv::addWeighted(picture->pixels()->mat(), 1 - mix, curved->pixels()->mat(), mix, 0, expected);
        EXPECT_LE(test::maxDifference(*pending->pixels(), img::Bitmap(expected)), 1);
    }
}

TEST(PendingSteps, FrameMemoryIsReusedOnceAFrameIsGone) {
    const uchar* first = nullptr;
    {
        cv::Mat frame = newFrameMatrix(1536, 2048);
        ASSERT_EQ(frame.type(), CV_8UC4);
        frame.setTo(cv::Scalar(1, 2, 3, 4));
        first = frame.data;
        cv::Mat shared = frame;  // a second holder keeps it alive
        frame.release();
        EXPECT_EQ(shared.at<cv::Vec4b>(1535, 2047), (cv::Vec4b{1, 2, 3, 4}));
    }
    const cv::Mat again = newFrameMatrix(1536, 2048);
    EXPECT_EQ(again.data, first) << "the last one given back";
    const cv::Mat small = newFrameMatrix(4, 4);
    EXPECT_EQ(small.size(), cv::Size(4, 4));
}

TEST(PendingSteps, FrameMemoryKeptForOldSizesMakesRoomForANewSize) {
    {
        // More whole-picture frames than are kept, all gone.
        std::vector<cv::Mat> frames;
        for (int i = 0; i < 10; ++i) frames.push_back(newFrameMatrix(1536, 2048));
    }
    {
        cv::Mat resized = newFrameMatrix(1000, 1200);
        resized.setTo(cv::Scalar(9, 8, 7, 6));
    }
    // Fresh memory reads as zeros: the marks show the memory was kept.
    const cv::Mat again = newFrameMatrix(1000, 1200);
    EXPECT_EQ(again.at<cv::Vec4b>(999, 1199), (cv::Vec4b{9, 8, 7, 6}));
}

}  // namespace
}  // namespace pellix::filters
