/*
 * Runs timers, frame animations and the progress overlay against a hand-moved clock, so that
 * expected moments can be stated exactly. A test installs the manual clock before it makes
 * anything that reads time, moves time on through the run loop, and then looks at what fired or
 * what is shown. Shading is checked twice over: as bytes of a rendered picture, and as the opacity
 * a layer presents part way through a fade.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/ProgressHud.hpp"
#include "platform/ui/Timer.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;

namespace {

TEST(Timers, RepeatOnTheirBeatAndStopWhenInvalidated) {
    core::ScopedManualClock clock;
    std::vector<double> fired;
    auto timer = Timer::scheduled(0.25, true, [&](Timer&) { fired.push_back(core::Clock::current().now()); });
    const double start = core::Clock::current().now();
    core::RunLoop::runFor(1.0);
    ASSERT_EQ(fired.size(), 4u);
    // The beats are due at 0.25, 0.5, 0.75 and 1.0 after the start; the one falling exactly on the
    // end of the run counts too.
    for (std::size_t i = 0; i < fired.size(); ++i) EXPECT_NEAR(fired[i] - start, 0.25 * (i + 1), 1e-9);
    // A late turn neither shifts the beat nor catches up.
    clock.clock().advance(0.6);
    // The clock jumps to 1.6, past the beats at 1.25 and 1.5, yet the timer fires once for both.
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(fired.size(), 5u);
    core::RunLoop::runFor(0.2);
    // The next beat is 1.75, counted from the start, not 1.85, which would be 0.25 after the late
    // turn.
    EXPECT_NEAR(fired.back() - start, 1.75, 1e-9);
    timer->invalidate();
    core::RunLoop::runFor(1.0);
    EXPECT_EQ(fired.size(), 6u);
    EXPECT_FALSE(timer->isValid());
}

TEST(Timers, AnInvalidatedTimerLetsGoOfWhatItsActionHolds) {
    core::ScopedManualClock clock;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> weak = held;
    auto timer = Timer::scheduled(0.1, true, [held](Timer&) {});
    held.reset();
    // The action's copy is now the last owner, so the weak pointer shows whether the timer still
    // holds its action.
    EXPECT_FALSE(weak.expired());
    timer->invalidate();
    EXPECT_TRUE(weak.expired());
    int once = 0;
    // The returned pointer is dropped at once, so the timer has to live on without its caller
    // until it fires.
    Timer::scheduled(0.1, false, [&](Timer&) { ++once; });
    core::RunLoop::runFor(1.0);
    EXPECT_EQ(once, 1);
}

img::ImagePtr solid(std::uint8_t blue) {
    img::Bitmap pixels(2, 2);
    pixels.mat().setTo(cv::Scalar(blue, 0, 0, 255));
    return img::Image::make(std::move(pixels));
}

TEST(ImageViewFrames, RunInTurnOnTheClockAndGiveThePictureBack) {
    core::ScopedManualClock clock;
    const auto still = solid(1);
    ImageView view(core::Rect2D{{0, 0}, {10, 10}}, still);
    std::vector<img::ImagePtr> frames{solid(10), solid(20), solid(30)};
    view.setAnimationImages(frames);
    // Three frames share 0.3 seconds, 0.1 each, and two rounds end at 0.6. The moments below fall
    // mid-frame: 0.35 is 0.05 into the second round, hence frame 0 again.
    view.animationDuration = 0.3;
    view.animationRepeatCount = 2;
    view.startAnimating();
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.image(), still) << "the picture stays the view's picture";
    struct Moment {
        double at;
        int frame;  // -1: the picture
    } moments[] = {{0.05, 0}, {0.15, 1}, {0.25, 2}, {0.35, 0}, {0.55, 2}, {0.65, -1}};
    double now = 0;
    for (const auto& m : moments) {
        // Moments count from the start but runFor takes a duration, so they must be listed in
        // ascending order.
        core::RunLoop::runFor(m.at - now);
        now = m.at;
        EXPECT_EQ(view.layer().contents(), m.frame < 0 ? still : frames[static_cast<std::size_t>(m.frame)]) << m.at;
    }
    EXPECT_FALSE(view.isAnimating());
}

TEST(ProgressHuds, ShadeTheWholeViewAroundTheirBox) {
    core::ScopedManualClock clock;
    auto root = std::make_shared<View>(core::Rect2D{{0, 0}, {200, 300}});
    root->setBackgroundColor(Color::white());
    auto hud = std::make_shared<ProgressHud>();
    root->addSubview(hud);
    hud->setBezelColor({28 / 255.0, 28 / 255.0, 28 / 255.0, 1});
    hud->showAnimated(false);
    const auto grey = [&](int x, int y, const img::Bitmap& b) { return int(b.row(y)[4 * x + 1]); };
    struct Case {
        Color shade;
        int aroundTheBox;
    };
    // Over white, black at 0.2 leaves 0.8 × 255 = 204; grey 0.5 at 0.6 gives 0.3 + 0.4 = 0.7, or
    // 178.5, rounded to 179; clear leaves 255.
    for (const Case c : {Case{Color::black().withAlpha(0.2), 204}, Case{Color::gray(0.5, 0.6), 179},
                         Case{Color::clear(), 255}}) {
        hud->setBackgroundColor(c.shade);
        EXPECT_EQ(hud->backgroundShade(), c.shade);
        root->layoutIfNeeded();
        const auto shown = Compositor::render(*root, 1);
        ASSERT_TRUE(shown.has_value());
        for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 299}, {199, 299}, {100, 40}, {20, 150}})
            EXPECT_EQ(grey(x, y, *shown), c.aroundTheBox) << x << ", " << y;
        EXPECT_EQ(grey(55, 150, *shown), 28) << "the box";
    }
}

TEST(ProgressHuds, FadeTheirShadeInAndOutAndComeOffTheirView) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow();
    auto hud = std::make_shared<ProgressHud>();
    window->addSubview(hud);
    hud->label().setText("Loading");
    hud->showAnimated(true);
    EXPECT_EQ(hud->frame(), window->bounds()) << "covers its view";
    core::RunLoop::runFor(0.15);
    EXPECT_GT(hud->shade().layer().presentation().opacity, 0.2);
    EXPECT_LT(hud->shade().layer().presentation().opacity, 0.8);
    EXPECT_EQ(hud->layer().presentation().opacity, 1) << "the box and its text stand whole while the shade fades";
    const int step = hud->indicator().step();
    core::RunLoop::runFor(0.5);
    EXPECT_NE(hud->indicator().step(), step) << "the spinner turns";
    hud->hideAnimated(true);
    // No time passes between the two calls, so the second has to cancel the removal that the
    // fade-out would end with.
    hud->showAnimated(false);  // shown again while fading out: it stays
    core::RunLoop::runFor(1);
    EXPECT_EQ(hud->superview(), window.get());
    hud->removeFromSuperViewOnHide = false;
    hud->hideAnimated(false);
    EXPECT_TRUE(hud->isHidden());
    EXPECT_EQ(hud->superview(), window.get());
}

}  // namespace
