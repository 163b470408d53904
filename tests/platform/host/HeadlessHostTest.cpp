/*
 * Draws a test screen into bitmaps through the headless host and checks pixels, touches,
 * animations and the demand for new frames. The fixture installs the screen and runs it to rest,
 * so a test body starts with no frame needed. From there a test sends input or starts an
 * animation, asks host::frameNeeded() whether a redraw is due, and renders to satisfy it.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "tests/platform/host/TestScreen.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using host::test::TestScreen;

namespace {

using Pixel = std::array<int, 3>;  // B, G, R of an opaque frame

// Scales the point and drops the fraction: at 3 pixels a point, {195, 120.5} reads column 585, row
// 361. The point must lie inside the frame, since the column is added to the row pointer as it is.
Pixel at(const img::Bitmap& frame, core::Point2D p, double scale) {
    const std::uint8_t* px = frame.row(static_cast<int>(p.y * scale)) + static_cast<int>(p.x * scale) * 4;
    return {px[0], px[1], px[2]};
}

::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(actual[k] - expected[k]) > tolerance)
            return ::testing::AssertionFailure() << "(" << actual[0] << "," << actual[1] << "," << actual[2]
                                                 << ") expected (" << expected[0] << "," << expected[1] << ","
                                                 << expected[2] << ")";
    return ::testing::AssertionSuccess();
}

// Dark pixels (text ink) inside a rectangle of points.
int inkIn(const img::Bitmap& frame, core::Rect2D r, double scale) {
    // The far edges are excluded: 14 points from y 104 at 3 pixels a point cover rows 312 to 353.
    // A pixel counts by its green byte alone, so pure red or blue would count as ink too.
    int count = 0;
    for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y)
        for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x)
            if (frame.row(y)[x * 4 + 1] < 100) ++count;
    return count;
}

class Headless : public ::testing::Test {
protected:
    // Declared first, so the manual clock is in place before the host and screen are built and
    // outlives them both.
    core::ScopedManualClock clock;
    host::HeadlessHost host{ui::DeviceProfile::phone()};
    TestScreen screen;
    void SetUp() override {
        host.window().setRootViewController(screen.controller);
        // Whatever an earlier test left animating comes to rest before this one counts frames.
        host.renderFrame();
        // At most 600 frames, 10 seconds of animation, so a screen that never rests fails below
        // instead of hanging the run.
        for (int i = 0; i < 600 && host::frameNeeded(); ++i) {
            host.advance(1.0 / 60);
            host.renderFrame();
        }
        ASSERT_FALSE(host::frameNeeded()) << "the screen never came to rest";
    }
};

}  // namespace

TEST_F(Headless, RendersTheTestScreenAsExpected) {
    const double scale = host.profile().scale;
    const img::Bitmap frame = host.renderFrame();
    // 390 by 844 points at 3 pixels a point; fatal on a mismatch, because the probes below read
    // fixed positions.
    ASSERT_EQ(frame.width(), 1170);
    ASSERT_EQ(frame.height(), 2532);
    const auto written = img::Image::make(frame)->writePNG(test::outputPath("headless-test-screen.png"));
    EXPECT_TRUE(written) << written.error();

    struct Probe {
        const char* what;
        core::Point2D point;
        Pixel expected;
        int tolerance;
    };
    // Colours are in B, G, R order, so the gradient runs from red down to blue, and the picture's
    // bottom left is yellow.
    const Probe probes[] = {
        {"background", {5, 5}, {245, 245, 245}, 1},
        {"gradient top", {195, 120.5}, {0, 0, 254}, 3},
        {"gradient middle", {195, 170}, {128, 0, 127}, 3},
        {"gradient bottom", {195, 219.6}, {254, 0, 1}, 3},
        {"card", {110, 330}, {255, 255, 255}, 0},
        {"picture, top left", {245, 295}, {0, 0, 255}, 0},
        {"picture, top right", {315, 295}, {0, 255, 0}, 0},
        {"picture, bottom right", {315, 365}, {255, 0, 0}, 0},
        {"picture, bottom left", {245, 365}, {0, 255, 255}, 0},
        {"button", {105, 488}, {255, 122, 0}, 1},
    };
    for (const auto& p : probes) EXPECT_TRUE(near(at(frame, p.point, scale), p.expected, p.tolerance)) << p.what;

    // The card's rounded corner shows the background, and its shadow falls below it.
    EXPECT_LT(at(frame, {40.5, 260.5}, scale)[0], 250);
    EXPECT_LT(at(frame, {110, 404}, scale)[0], 225);
    EXPECT_GT(at(frame, {110, 425}, scale)[0], at(frame, {110, 404}, scale)[0]);
    // Text: ink in the title and the counter, none in the gap between them and the gradient.
    EXPECT_GT(inkIn(frame, TestScreen::titleFrame, scale), 500);
    EXPECT_GT(inkIn(frame, TestScreen::counterFrame, scale), 200);
    EXPECT_EQ(inkIn(frame, {{20, 104}, {350, 14}}, scale), 0);
}

TEST_F(Headless, TapsReachTheButtonAndTheScreenIsDrawnAgain) {
    host.renderFrame();
    EXPECT_FALSE(host::frameNeeded());
    const img::Bitmap before = host.renderFrame();
    const core::Point2D centre{TestScreen::buttonFrame.midX(), TestScreen::buttonFrame.midY()};
    host.tap(centre);
    EXPECT_EQ(screen.taps, 1);
    EXPECT_EQ(screen.counter->text(), "Taps: 1");
    EXPECT_TRUE(host::frameNeeded());
    const img::Bitmap after = host.renderFrame();
    const double s = host.profile().scale;
    // Only the counter's area is compared, so a change elsewhere, such as in the button, cannot
    // satisfy the check; one differing byte inside it can.
    const cv::Rect counterPixels(static_cast<int>(TestScreen::counterFrame.minX() * s),
                                 static_cast<int>(TestScreen::counterFrame.minY() * s),
                                 static_cast<int>(TestScreen::counterFrame.width() * s),
                                 static_cast<int>(TestScreen::counterFrame.height() * s));
    EXPECT_GT(cv::norm(before.mat()(counterPixels), after.mat()(counterPixels), cv::NORM_L1), 0);
    host.drag(centre, {centre.x, centre.y + 200});
    EXPECT_EQ(screen.taps, 1) << "dragged off the button before lifting";
}

TEST_F(Headless, AnimationsKeepFramesComingUntilTheyEnd) {
    host.renderFrame();
    ui::View::animate(0.5, [&] { screen.title->setAlpha(0); });
    host.renderFrame();
    EXPECT_TRUE(host::frameNeeded()) << "animating";
    // Steps past the animation's 0.5 seconds in one go; a frame is then drawn before asking, so
    // the end state has been rendered by the time no more are needed.
    host.advance(0.6);
    host.renderFrame();
    EXPECT_FALSE(host::frameNeeded());
}

TEST_F(Headless, PinchesWithTwoFingersAboutAPoint) {
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>();
    // Starts at 0, so a recognizer that never reports fails the check; the callback keeps the last
    // scale reported.
    double scale = 0;
    pinch->addTarget(nullptr, [&](ui::GestureRecognizer& g) { scale = static_cast<ui::PinchGestureRecognizer&>(g).scale(); });
    screen.controller->view().addGestureRecognizer(pinch);
    host.pinch({195, 700}, 2.0);
    EXPECT_NEAR(scale, 2.0, 1e-9);
    EXPECT_EQ(pinch->state(), ui::GestureState::possible);
}
