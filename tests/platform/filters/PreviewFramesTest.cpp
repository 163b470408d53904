// What keeps live previews cheap must never show a stale or shifted picture: a blur reused only
// for the very frame it was made of, and a display that shows a frame of its own size as it is.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "platform/filters/DisplayTarget.hpp"
#include "platform/filters/GaussianBlurFilter.hpp"
#include "platform/filters/ProgramFilter.hpp"
#include "tests/platform/filters/FilterTestSupport.hpp"

namespace pellix::filters {
namespace {

using test::maxDifference;
using test::pixel;

// A picture with a bright square in the middle of black.
img::ImagePtr spot(int width, int height, cv::Vec4b colour) {
    cv::Mat m(height, width, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    m(cv::Rect(width / 3, height / 3, width / 3, height / 3)).setTo(cv::Scalar(colour));
    return img::Image::make(img::Bitmap(m));
}

// A filter whose every render writes the colour it holds into the same output frame.
class Painter : public ProgramFilter {
public:
    Painter() : ProgramFilter(1, [this](const ProgramRow& row) {
        const auto* in = row.inputs[0];
        for (int x = 0; x < row.width; ++x)
            for (int k = 0; k < 4; ++k) row.output[x * 4 + k] = in[x * 4 + k] ? colour[k] : 0;
    }) {}
    cv::Vec4b colour{255, 255, 255, 255};
};

TEST(PreviewFrames, ABlurReusesItsResultOnlyForTheSameUnchangedFrame) {
    auto source = PictureSource::make(spot(48, 36, {255, 255, 255, 255}));
    auto painter = std::make_shared<Painter>();
    auto blur = std::make_shared<GaussianBlurFilter>();
    blur->setBlurRadiusInPixels(3);
    source->addTarget(painter);
    painter->addTarget(blur);
    // Straight from the source, whose frame is the same every time.
    auto direct = std::make_shared<GaussianBlurFilter>();
    direct->setBlurRadiusInPixels(3);
    source->addTarget(direct);
    // A copy of the blur's result: its frame is written again by the next render.
    const auto run = [&] {
        blur->useNextFrameForImageCapture();
        source->processImage();
        return img::Bitmap(blur->imageFromCurrentFramebuffer()->pixels()->mat().clone());
    };
    const img::Bitmap white = run();
    const std::uint64_t rendered = blur->framebufferForOutput()->version();
    const auto directFrame = direct->framebufferForOutput();
    const std::uint64_t directRendered = directFrame->version();
    EXPECT_EQ(maxDifference(run(), white), 0);
    EXPECT_EQ(direct->framebufferForOutput(), directFrame);
    EXPECT_EQ(directFrame->version(), directRendered) << "the same frame again is not blurred anew";
    EXPECT_EQ(maxDifference(directFrame->pixels(), white), 0);

    // The painter renders into its same frame, now red: the blur follows.
    painter->colour = {0, 0, 255, 255};
    const img::Bitmap red = run();
    EXPECT_GT(blur->framebufferForOutput()->version(), rendered);
    EXPECT_EQ(pixel(red, 24, 18)[0], 0);
    EXPECT_GT(pixel(red, 24, 18)[2], 200);

    // Another radius, and back through no blur at all: each time what the radius says.
    blur->setBlurRadiusInPixels(0);
    EXPECT_EQ(pixel(run(), 16, 12), (cv::Vec4b{0, 0, 255, 255})) << "the square's sharp corner";
    blur->setBlurRadiusInPixels(3);
    EXPECT_EQ(maxDifference(run(), red), 0);
    blur->setBlurRadiusInPixels(6);
    EXPECT_GT(maxDifference(run(), red), 10);
}

TEST(PreviewFrames, AFrameOfTheDisplaysSizeUpToAPixelIsShownAsItIs) {
    class Display : public DisplayTarget {
    public:
        core::Size2D view{6, 4};
        img::ImagePtr last;

    protected:
        core::Size2D viewSizeInPixels() const override { return view; }
        void present(img::ImagePtr frame) override { last = std::move(frame); }
    };
    struct Case {
        const char* name;
        int width, height;
    };
    for (const Case c : {Case{"the same size", 6, 4}, Case{"a row and a column more", 7, 5},
                         Case{"a row and a column fewer", 5, 3}}) {
        // Every pixel its own colour, half transparent: the display shows it over black.
        cv::Mat m(c.height, c.width, CV_8UC4);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) m.at<cv::Vec4b>(y, x) = {std::uint8_t(10 * x), std::uint8_t(10 * y), 5, 128};
        auto bitmap = std::make_shared<img::Bitmap>(m);
        Display display;
        display.setInputFramebuffer(Framebuffer::wrap(*bitmap, bitmap), 0);
        display.newFrameReady(0);
        ASSERT_NE(display.last, nullptr) << c.name;
        const img::Bitmap& shown = *display.last->pixels();
        ASSERT_EQ(shown.width(), 6) << c.name;
        ASSERT_EQ(shown.height(), 4) << c.name;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const int fx = std::min(x, c.width - 1), fy = std::min(y, c.height - 1);
                EXPECT_EQ(pixel(shown, x, y), (cv::Vec4b{std::uint8_t(10 * fx), std::uint8_t(10 * fy), 5, 255}))
                    << c.name << " at " << x << ", " << y;
            }
    }
}

}  // namespace
}  // namespace pellix::filters
