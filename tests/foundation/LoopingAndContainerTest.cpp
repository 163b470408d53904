/*
 * Drives two views through simulated time and touches: a looping movie player that reports
 * progress to a delegate, and a container that is pinched, turned, moved and resized around its
 * content. A manual clock is put in place before the views are made, and the tests then let time
 * pass with RunLoop::runFor, so that timers and gestures run in known steps. Which container is
 * active is state shared by the whole class of containers; adding one to a parent makes it the
 * active one and takes that from the previous.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "foundation/ResizeableContainerView.hpp"
#include "foundation/ZVRPlayerLooper.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Compositor.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
namespace fs = std::filesystem;

namespace {

// Keeps what the player reports so that a test can look at the whole series afterwards and not
// just at the last value.
struct ProgressLog : ZVRPlayerLooperDelegate {
    void updateWithPlayerProgress(double progress, double current, double duration) override {
        progresses.push_back(progress);
        times.push_back(current);
        // The parameter hides the field of the same name, so this-> is needed to store it.
        this->duration = duration;
    }
    void playerDidStopPlaying() override { ++stops; }
    std::vector<double> progresses, times;
    double duration = 0;
    int stops = 0;
};

fs::path landingClip() {
    const auto clip = core::Bundle::path("landingLoopVideo.mp4");
    // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that
    // return nothing. With the clip absent the test goes on with an empty path and fails when the
    // player is made.
    EXPECT_TRUE(clip) << "the clips are generated with the build";
    return clip.value_or("");
}

TEST(ZVRPlayerLooperTest, AClipLoopsWithProgressBetweenZeroAndOne) {
    core::ScopedManualClock clock;
    auto looper = std::make_shared<ZVRPlayerLooper>(core::Rect2D{{0, 0}, {200, 300}});
    // The test holds the log itself for as long as it needs reports, since the player does not
    // keep its delegate alive.
    auto log = std::make_shared<ProgressLog>();
    looper->setDelagte(log);
    ASSERT_TRUE(looper->createPlayerforViewForURL(landingClip()));
    ASSERT_TRUE(looper->qPlayer() && looper->pLayer() && looper->looper() && looper->avPlayerItemOutput());
    EXPECT_FALSE(looper->player()->preventsDisplaySleepDuringVideoPlayback);
    EXPECT_EQ(looper->pLayer()->videoGravity(), ui::ContentsGravity::resizeAspectFill);
    const double duration = looper->avPlayerItem()->duration();
    EXPECT_NEAR(duration, 4.0, 0.05);
    // The loop leaves out the last 0.07 seconds of the clip: about 3.93 of 4.0 seconds are
    // repeated.
    EXPECT_NEAR(looper->looper()->timeRange().duration, duration - 0.07, 1e-9);
    EXPECT_FALSE(looper->playerIsPlaying()) << "made, not playing";

    looper->play();
    // 3.5 seconds stay within the first round of about 3.93, so the last time reported equals the
    // time passed. At a hundred reports a second some 350 are due, and 300 leaves room.
    core::RunLoop::runFor(3.5);
    ASSERT_GT(log->progresses.size(), 300u) << "a report every hundredth of a second";
    for (double p : log->progresses) EXPECT_TRUE(p >= 0 && p <= 1) << p;
    EXPECT_NEAR(log->times.back(), 3.5, 0.02);
    EXPECT_NEAR(log->duration, duration, 1e-9);
    core::RunLoop::runFor(0.5);
    // After 4.0 seconds in all, one round of about 3.93 is over and the position is about 0.07.
    EXPECT_NEAR(log->times.back(), 4.0 - (duration - 0.07), 0.02) << "looped back after the range's end";

    // The view shows the movie: its pixels are not blank.
    auto frame = ui::Compositor::render(*looper, 1, true);
    ASSERT_TRUE(frame);
    // The mean is taken before the frame is moved into the picture below, after which it must not
    // be read.
    const cv::Scalar mean = cv::mean(frame->mat());
    EXPECT_GT(mean[0] + mean[1] + mean[2], 150);
    ASSERT_TRUE(img::Image::make(std::move(*frame))->writePNG(test::outputPath("looping_video.png")));
    const auto copied = looper->avPlayerItemOutput()->copyPixelBufferForItemTime(0.5);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->height(), 300) << "once shown, the frames are decoded at the size shown: 200 × 300 filled";

    looper->stop();
    EXPECT_FALSE(looper->playerIsPlaying());
    // Stopping also rewinds, which is why the later play() starts again from 0.
    EXPECT_EQ(looper->qPlayer()->currentTime(), 0);
    // Counted after stop() has returned: the one further notice has to arrive while time runs on,
    // and must not be repeated during that second.
    const int stopsBefore = log->stops;
    core::RunLoop::runFor(1);
    EXPECT_EQ(log->stops, stopsBefore + 1) << "one notice per stop, not a hundred a second";
    looper->play();
    core::RunLoop::runFor(0.2);
    EXPECT_NEAR(log->times.back(), 0.2, 0.02) << "played from the start";
}

TEST(ZVRPlayerLooperTest, TheTimerDoesNotKeepTheViewAliveAndADelegateMayBeGone) {
    core::ScopedManualClock clock;
    core::ConsoleCapture console;
    auto looper = std::make_shared<ZVRPlayerLooper>(core::Rect2D{{0, 0}, {100, 100}});
    {
        auto log = std::make_shared<ProgressLog>();
        looper->setDelagte(log);
    }
    ASSERT_TRUE(looper->createPlayerforViewForURL(landingClip()));
    looper->play();
    core::RunLoop::runFor(0.1);  // no delegate: nothing is told and nothing fails
    // The weak pointer expires only if nothing else owns the view. A running timer that held it
    // strongly would keep it alive past reset().
    std::weak_ptr<ZVRPlayerLooper> weak = looper;
    looper.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(console.contains("dealloc ZVRPlayerLooper"));
    // Time goes on after the view is gone, so a timer left behind would fire now.
    core::RunLoop::runFor(0.1);
}

TEST(ZVRPlayerLooperTest, BadFilesLeaveTheViewEmptyWithAReason) {
    test::TempRoot root;
    const auto clip = landingClip();
    const fs::path empty = root.path() / "empty.mp4", cut = root.path() / "cut.mp4", text = root.path() / "text.mp4";
    // Opening the stream creates the file, and nothing is written to it, so it stays at zero
    // bytes.
    std::ofstream(empty).flush();
    std::ofstream(text) << "no movie here";
    fs::copy_file(clip, cut);
    // Keeps the first 2000 bytes, so that the file begins like a movie but breaks off.
    fs::resize_file(cut, 2000);
    // The second entry is the folder itself: a path that exists but is no file.
    for (const fs::path& bad : {root.path() / "missing.mp4", root.path(), empty, cut, text}) {
        SCOPED_TRACE(bad.string());
        core::ScopedManualClock clock;
        ZVRPlayerLooper looper({{0, 0}, {100, 100}});
        const auto made = looper.createPlayerforViewForURL(bad);
        EXPECT_FALSE(made);
        EXPECT_FALSE(made.error().empty());
        EXPECT_FALSE(looper.qPlayer());
        // Calling play() after a failed start must be harmless and leave the view not playing.
        looper.play();
        EXPECT_FALSE(looper.playerIsPlaying());
    }
}

// The content of a container: a plain coloured view.
std::shared_ptr<ui::View> content(double w, double h) {
    auto v = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {w, h}});
    v->setBackgroundColor(ui::Color{0.9, 0.3, 0.5, 1});
    return v;
}

TEST(ResizeableContainerViewTest, SizesFollowTheContent) {
    struct Case {
        double w, h, minContent, minScale;
        core::Size2D container;
    } cases[] = {{40, 30, 30, 0.75, {82, 72}}, {200, 100, 64, 0.32, {258, 158}}, {100, 100, 64, 0.64, {148, 148}}};
    for (const auto& c : cases) {
        auto container = ResizeableContainerView::create(content(c.w, c.h));
        EXPECT_EQ(container->frame().size, c.container);
        EXPECT_EQ(container->MIN_CONTENT_SIZE(), c.minContent);
        EXPECT_NEAR(container->flMinimumScale, c.minScale, 1e-9);
        EXPECT_EQ(container->MAX_ZOOM_SCALE, 4);
        EXPECT_EQ(container->fillView->frame().size,
                  (core::Size2D{c.container.width - 38, c.container.height - 38}));
    }
    auto wide = ResizeableContainerView::create(content(200, 100));
    // Setting the minimum works out the smallest scale anew: 32 / 200 = 0.16.
    wide->setMIN_CONTENT_SIZE(32);
    EXPECT_NEAR(wide->flMinimumScale, 0.16, 1e-9);
}

// Sets up one container of 200 × 100 content in a window, with a recogniser for each gesture
// passed on to its handler. Tests switch off the recognisers they do not want, so that one
// movement is not taken for several gestures.
class Containers : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::test::makeWindow(390, 844);
        parent = std::make_shared<ui::View>(window->bounds());
        window->addSubview(parent);
        container = ResizeableContainerView::create(content(200, 100));
        // Adding it this way also makes it the active container, without which the handlers would
        // ignore the gestures.
        container->addToParentView(parent);
        container->setCenter({195, 400});
        pinch = std::make_shared<ui::PinchGestureRecognizer>();
        // The cast holds because this target is attached to a pinch recogniser only; the two below
        // follow the same pattern.
        pinch->addTarget(this, [this](ui::GestureRecognizer& g) { container->handlePinchGesture(static_cast<ui::PinchGestureRecognizer&>(g)); });
        container->addGestureRecognizer(pinch);
        rotation = std::make_shared<ui::RotationGestureRecognizer>();
        rotation->addTarget(this, [this](ui::GestureRecognizer& g) { container->handleRotationGesture(static_cast<ui::RotationGestureRecognizer&>(g)); });
        container->addGestureRecognizer(rotation);
        move = std::make_shared<ui::PanGestureRecognizer>();
        move->addTarget(this, [this](ui::GestureRecognizer& g) { container->handlePanGesture(static_cast<ui::PanGestureRecognizer&>(g)); });
        container->addGestureRecognizer(move);
    }
    // Two fingers about the container's centre, their distance and angle changed in steps.
    void twoFingers(double scale, double radians, int steps = 6) {
        // Read once at the start, so the fingers' path does not shift if the container moves under
        // them.
        const core::Point2D c = container->center();
        ui::test::Finger a(*window, 1), b(*window, 2);
        const double r = 40;
        a.down({c.x - r, c.y});
        b.down({c.x + r, c.y});
        for (int i = 1; i <= steps; ++i) {
            // Scale and angle grow evenly from 1 and 0: for a scale of 6 in 6 steps, the first
            // step has 1 + 5 / 6 = 1.83.
            const double s = 1 + (scale - 1) * i / steps, t = radians * i / steps;
            a.move({c.x - r * s * std::cos(t), c.y - r * s * std::sin(t)});
            b.move({c.x + r * s * std::cos(t), c.y + r * s * std::sin(t)});
            clock.clock().advance(0.02);
        }
        const double t = radians;
        a.up({c.x - r * scale * std::cos(t), c.y - r * scale * std::sin(t)});
        b.up({c.x + r * scale * std::cos(t), c.y + r * scale * std::sin(t)});
        // Lets time pass after the fingers lift, so that whatever follows the gesture is done
        // before a test reads the result.
        core::RunLoop::runFor(0.5);
    }
    // Declared first so that it is created before the window and the views and destroyed after
    // them.
    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> parent;
    std::shared_ptr<ResizeableContainerView> container;
    std::shared_ptr<ui::PinchGestureRecognizer> pinch;
    std::shared_ptr<ui::RotationGestureRecognizer> rotation;
    std::shared_ptr<ui::PanGestureRecognizer> move;
};

TEST_F(Containers, PinchingStopsAtTheLimitsAndContinuesFromThem) {
    rotation->setEnabled(false);
    std::vector<double> recogniserScales;
    // A second target, added after the container's handler, records the scale the recogniser holds
    // at each step.
    pinch->addTarget(nullptr, [&](ui::GestureRecognizer& g) { recogniserScales.push_back(static_cast<ui::PinchGestureRecognizer&>(g).scale()); });
    // The fingers ask for six times the size, but the container stops at its maximum of 4.
    twoFingers(6, 0);
    EXPECT_DOUBLE_EQ(container->scale, 4);
    EXPECT_DOUBLE_EQ(recogniserScales.back(), 4) << "the recogniser's scale was rewritten to the limit";
    // From 4 this asks for 4 × 0.05 = 0.2, below the minimum of 0.32, so the content ends at 200 ×
    // 0.32 = 64 wide.
    twoFingers(0.05, 0);
    EXPECT_NEAR(container->scale, container->flMinimumScale, 1e-6);
    EXPECT_NEAR(container->contentView->frame().width(), 200 * container->flMinimumScale, 1e-6);
}

TEST_F(Containers, SmallTurnsSnapStraightAndLargerOnesTurn) {
    pinch->setEnabled(false);
    twoFingers(1, 0.15);
    EXPECT_NEAR(container->transform().angle(), 0, 1e-6) << "below 0.2 radians it stands straight";
    // Together the two gestures turn the fingers by 0.35 radians. The container must now stand
    // beyond 0.2 and no longer be straightened, with its stored rotation equal to the one shown.
    twoFingers(1, 0.2);
    EXPECT_GT(std::abs(container->transform().angle()), 0.2);
    EXPECT_NEAR(container->flCurrentRotation, container->transform().angle(), 1e-9);
}

TEST_F(Containers, MovingStaysInsideTheParentAndInactiveContainersIgnoreGestures) {
    rotation->setEnabled(false);
    pinch->setEnabled(false);
    // The target lies outside the parent of 390 × 844. It is the centre that is held to the
    // parent's bounds, here at (0, 844), so part of the container may still hang over the edge.
    ui::test::Finger(*window).drag({195, 400}, {-300, 1200}, 6);
    core::RunLoop::runFor(0.5);
    EXPECT_EQ(container->center(), (core::Point2D{0, 844}));

    // The second container takes over as the active one, and the first loses its selected look,
    // cross and frame.
    auto other = ResizeableContainerView::create(content(50, 50));
    other->addToParentView(parent);
    EXPECT_EQ(ResizeableContainerView::getActiveContainerView(), other);
    EXPECT_FALSE(container->isSelectedStyle);
    EXPECT_TRUE(container->btnCross->isHidden() && container->fillView->isHidden());
    const auto before = container->center();
    // Moving it from code works on an inactive container too; only gestures are turned away.
    container->adjustPositionFor({100, 100}, false);
    EXPECT_EQ(container->center(), (core::Point2D{100, 100}));
    ui::test::Finger(*window).drag({100, 100}, {200, 200}, 6);
    core::RunLoop::runFor(0.5);
    EXPECT_EQ(container->center(), (core::Point2D{100, 100})) << "an inactive container does not move";
    (void)before;
}

TEST_F(Containers, DraggingTheHandleScalesAndTurnsTheContent) {
    rotation->setEnabled(false);
    pinch->setEnabled(false);
    move->setEnabled(false);
    const auto handle = container->imgViewBtnResizer->center();
    // The handle's centre is in the container's own coordinates, while the finger needs those of
    // the window, which a null target stands for.
    const auto start = container->convertPointTo(handle, nullptr);
    // The centre is in the parent's coordinates. The parent fills the window from its origin, so
    // the value can be combined with the handle's window position. An offset of (dx, dy) becomes
    // (-2dy, 2dx), which is clockwise because y points down.
    const auto c = container->center();
    // Twice as far from the centre, a quarter turn on.
    const core::Point2D end{c.x - 2 * (start.y - c.y), c.y + 2 * (start.x - c.x)};
    EXPECT_FALSE(ResizeableContainerView::isResizePanActive());
    ui::test::Finger(*window).drag(start, end, 8);
    core::RunLoop::runFor(0.5);
    // The flag is shared by all containers, so it must be cleared when the finger lifts.
    EXPECT_FALSE(ResizeableContainerView::isResizePanActive());
    EXPECT_NEAR(container->scale, 2, 0.05);
    EXPECT_NEAR(container->flCurrentRotation, M_PI / 2, 0.05);
    EXPECT_NEAR(container->transform().angle(), M_PI / 2, 0.05);
    EXPECT_NEAR(container->flTotalRotation, M_PI / 2, 0.05);
    EXPECT_NEAR(container->contentView->frame().width(), 400, 1);
}

TEST_F(Containers, IdentifiersCountUpAndTheCrossRemovesTheContainer) {
    const auto a = ResizeableContainerView::create(content(10, 10));
    const auto b = ResizeableContainerView::create(content(10, 10));
    const auto c = ResizeableContainerView::create(content(10, 10));
    // Only the differences are checked: the counter is shared, and containers made earlier have
    // already moved it on.
    EXPECT_EQ(b->uniqueIdenfier, a->uniqueIdenfier + 1);
    EXPECT_EQ(c->uniqueIdenfier, b->uniqueIdenfier + 1);

    struct Removal : ResizeableContainerViewDelegate {
        void removeResizeableContainer(ResizeableContainerView&) override { ++removed; }
        int removed = 0;
    };
    auto delegate = std::make_shared<Removal>();
    container->customDelegate = delegate;
    ResizeableContainerView::setActiveContainerView(container);
    container->crossButtonPressed();
    // The container leaves its parent but lives on, because the fixture still holds it.
    EXPECT_EQ(container->superview(), nullptr);
    EXPECT_EQ(delegate->removed, 1);
    std::weak_ptr<ResizeableContainerView> weak = c;
    ResizeableContainerView::setActiveContainerView(c);
    // This was the last owner of the delegate, so the container's reference must now be empty.
    delegate.reset();
    EXPECT_TRUE(container->customDelegate.expired()) << "held weakly";
}

TEST_F(Containers, TheContainerDrawsItsFrameAndHandles) {
    window->layoutIfNeeded();
    auto frame = ui::Compositor::render(*parent, 2, true);
    ASSERT_TRUE(frame);
    // The scale of 2 matches the one used for rendering, so the picture keeps the parent's size in
    // points.
    ASSERT_TRUE(img::Image::make(std::move(*frame), 2)->writePNG(test::outputPath("resizeable_container.png")));
}

}  // namespace
