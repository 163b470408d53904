/*
 * Moves scroll views by finger, by wheel and by direct calls, and checks where the content ends
 * up, who is told and which view takes the input. Two positions matter throughout: contentOffset,
 * the model, which jumps to its target at once, and the origin of the presentation layer's bounds,
 * which travels there with the clock. A manual clock drives that travel. Advancing the clock is
 * enough to read a new shown position, while running the loop also lets delegate calls and the
 * removal of scroll bars happen.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/ScrollView.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;
using core::Point2D;
using core::Rect2D;

namespace {

// A view of 200 by 100 over content of 600 by 100, so offsets run from 0 to 600 - 200 = 400 across
// and there is nothing to scroll vertically.
struct Scrolling : ::testing::Test {
    core::ScopedManualClock clock;
    std::shared_ptr<Window> window = ui::test::makeWindow();
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect2D{{0, 0}, {200, 100}});

    Scrolling() {
        scroll->setContentSize({600, 100});
        window->addSubview(scroll);
    }
    // Where the content appears at the current clock time, which during an animation differs from
    // contentOffset.
    Point2D shownOffset() const { return scroll->layer().presentation().bounds.origin; }
};

// Logs delegate calls in order; tests look at the first and last entries, so other calls between
// them do no harm.
struct Events : ScrollViewDelegate {
    std::vector<std::string> seen;
    void scrollViewWillBeginDragging(ScrollView&) override { seen.push_back("begin"); }
    void scrollViewDidEndDragging(ScrollView&) override { seen.push_back("end"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { seen.push_back("animation"); }
};

}  // namespace

TEST_F(Scrolling, DragsFollowTheFingerAndSpringBackInsideTheLimits) {
    struct Case {
        const char* name;
        double startX, fromX, toX;
        bool bounces;
        double whileHeld, atRest;
    };
    // Content moves against the finger, so going from 150 to 50 adds 100. Beyond a limit a
    // bouncing view follows at half the distance: 100 points past the start shows -50, and from
    // 400 the offset becomes 400 + 100 / 2 = 450. Without bounce it stops at the limit.
    const Case cases[] = {
        {"inside the limits", 0, 150, 50, true, 100, 100},
        {"past the start, bouncing", 0, 50, 150, true, -50, 0},
        {"past the start, without bounce", 0, 50, 150, false, 0, 0},
        {"past the end, bouncing", 400, 150, 50, true, 450, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->bounces = c.bounces;
        scroll->setContentOffset({c.startX, 0});
        ui::test::Finger finger(*window);
        finger.down({c.fromX, 50});
        for (int i = 1; i <= 4; ++i) finger.move({c.fromX + (c.toX - c.fromX) * i / 4, 50});
        EXPECT_TRUE(scroll->isDragging());
        EXPECT_DOUBLE_EQ(scroll->contentOffset().x, c.whileHeld);
        finger.up({c.toX, 50});
        EXPECT_FALSE(scroll->isDragging());
        // The model is back inside the limits as soon as the finger lifts; the shown offset needs
        // the animation's duration to catch up.
        EXPECT_DOUBLE_EQ(scroll->contentOffset().x, c.atRest);
        clock.clock().advance(ScrollView::scrollAnimationDuration);
        EXPECT_DOUBLE_EQ(shownOffset().x, c.atRest);
        // Finishes what the spring back left queued, so it does not run into the next case.
        core::RunLoop::runUntilIdle();
    }
}

TEST_F(Scrolling, ADragTellsTheDelegateAndAnAnimatedScrollFollowsTheClock) {
    auto events = std::make_shared<Events>();
    scroll->setDelegate(events);
    ui::test::Finger(*window).drag({150, 50}, {100, 50});
    ASSERT_FALSE(events->seen.empty());
    EXPECT_EQ(events->seen.front(), "begin");
    EXPECT_EQ(events->seen.back(), "end");

    scroll->setContentOffset({0, 0});
    // The plain call before it puts the start at 0 without animation, so the shown offset has a
    // known place to leave from.
    scroll->setContentOffset({300, 0}, true);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 300) << "the model holds the target at once";
    EXPECT_DOUBLE_EQ(shownOffset().x, 0);
    core::RunLoop::runFor(ScrollView::scrollAnimationDuration / 2);
    // Halfway through, the test asks only for a place strictly between the ends, leaving the
    // animation curve free to change.
    EXPECT_GT(shownOffset().x, 0);
    EXPECT_LT(shownOffset().x, 300);
    // One and a half durations have now passed, so the animation is over and its delegate call has
    // been delivered.
    core::RunLoop::runFor(ScrollView::scrollAnimationDuration);
    EXPECT_DOUBLE_EQ(shownOffset().x, 300);
    EXPECT_EQ(events->seen.back(), "animation");
}

TEST_F(Scrolling, ContentInsetsMoveTheRestingOffsetAndBoundTheRange) {
    // The second value widens the range at the start and the fourth at the end, so offsets now run
    // from -20 to 430.
    scroll->setContentInset({0, 20, 0, 30});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, -20) << "resting at the start follows the inset";
    EXPECT_DOUBLE_EQ(scroll->maximumContentOffset().x, 600 + 30 - 200);
    scroll->setContentOffset({250, 0});
    scroll->setContentInset({0, 40, 0, 30});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 250) << "a scrolled offset stays";
    // The largest offset drops to 50, so 250 has to be pulled back.
    scroll->setContentSize({220, 100});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 220 + 30 - 200) << "a shorter content brings the offset back";
    // The end limit would be 100 + 30 - 200 = -70, which lies before the start limit of -40; the
    // start limit wins.
    scroll->setContentSize({100, 100});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, -40) << "content that fits rests at the inset";
}

TEST_F(Scrolling, AContentThatFitsLeavesDragsToItsControls) {
    auto button = std::make_shared<Button>(ButtonType::custom, Rect2D{{0, 0}, {200, 100}});
    std::vector<std::string> events;
    button->addTarget(this, controlTouchUpInside, [&](Control&, const TouchEvent*) { events.push_back("up"); });
    button->addTarget(this, controlTouchCancel, [&](Control&, const TouchEvent*) { events.push_back("cancel"); });
    scroll->addSubview(button);

    scroll->setContentSize({200, 100});
    // The content is exactly as large as the view, so the pan leaves the touch alone. The finger
    // lifts at 60, still inside the button, and that counts as a press.
    ui::test::Finger(*window).drag({100, 50}, {60, 50});
    EXPECT_EQ(scroll->contentOffset().x, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"up"}));

    // Content to scroll: the pan takes the touch from the button.
    events.clear();
    scroll->setContentSize({600, 100});
    ui::test::Finger(*window).drag({100, 50}, {60, 50});
    EXPECT_EQ(events, (std::vector<std::string>{"cancel"}));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 40);
}

TEST_F(Scrolling, PanAndPinchAreSwitchedOffOneByOne) {
    // The using declarations make the inherited constructors and the pinch setter callable from
    // the test.
    struct Zooming : ScrollView {
        using ScrollView::ScrollView;
        using ScrollView::setPinchGestureRecognizer;
    };
    // Placed below the fixture's own scroll view, so drags at y = 250 reach this one and not the
    // other.
    auto zooming = std::make_shared<Zooming>(Rect2D{{0, 200}, {200, 100}});
    zooming->setContentSize({600, 100});
    window->addSubview(zooming);
    EXPECT_EQ(scroll->pinchGestureRecognizer(), nullptr) << "no pinch until zooming installs one";
    zooming->setPinchGestureRecognizer(std::make_shared<PinchGestureRecognizer>());
    ASSERT_NE(zooming->pinchGestureRecognizer(), nullptr);
    EXPECT_EQ(zooming->pinchGestureRecognizer()->view(), zooming.get());

    zooming->pinchGestureRecognizer()->setEnabled(false);
    ui::test::Finger(*window).drag({150, 250}, {50, 250});
    EXPECT_DOUBLE_EQ(zooming->contentOffset().x, 100) << "pan still works without pinch";

    zooming->pinchGestureRecognizer()->setEnabled(true);
    // The offset is 100 from the drag before; a pan that still worked would carry it on to 200.
    zooming->panGestureRecognizer()->setEnabled(false);
    ui::test::Finger(*window).drag({150, 250}, {50, 250});
    EXPECT_DOUBLE_EQ(zooming->contentOffset().x, 100) << "no pan, no scroll";
    EXPECT_TRUE(zooming->pinchGestureRecognizer()->isEnabled());
}

// A fling glides on by the deceleration rate (not at all at 0, as at first), and a thin bar shows
// where the sight lies in the content while the finger moves it, going once the content rests.
TEST_F(Scrolling, AFlingGlidesByTheDecelerationRateAndABarShowsWhileTheFingerMovesIt) {
    struct Case {
        const char* name;
        double rate;
        bool bars;
        double rest;  // after a fling of 1000 points a second from 100
    };
    // The moves below cover 25 points every 0.025 seconds, which is 1000 points a second. The fast
    // rate adds about 99 points to the 100 already dragged. The normal rate would glide beyond the
    // content, so it stops at the largest offset, 400.
    const Case cases[] = {{"no glide", 0, true, 100},
                          {"fast", ScrollView::decelerationRateFast, true, 100 + 1000 * 0.099},
                          {"normal, to the end", ScrollView::decelerationRateNormal, false, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset({0, 0});
        scroll->decelerationRate = c.rate;
        scroll->showsHorizontalScrollIndicator = c.bars;
        ui::test::Finger finger(*window);
        finger.down({180, 50});
        for (int i = 1; i <= 4; ++i) {
            clock.clock().advance(0.025);
            finger.move({180 - 25.0 * i, 50});
        }
        EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 100);
        EXPECT_EQ(scroll->scrollIndicator(1), nullptr) << "the content fits its height";
        // Index 0 is the horizontal bar and 1 the vertical one.
        const auto bar = scroll->scrollIndicator(0);
        EXPECT_EQ(bar != nullptr, c.bars);
        if (bar) {
            // A third of the content in sight, a sixth of it scrolled past, along the bottom edge.
            const double track = 200 - 2 * 2 - 3;
            // The track is 200 - 4 - 3 = 193 points, so the bar is about 64.3 wide and starts
            // about 32.2 along it. Its frame is in content coordinates, hence the added offset of
            // 100 that keeps it in place on screen.
            EXPECT_NEAR(bar->frame().width(), track / 3, 1e-9);
            EXPECT_NEAR(bar->frame().minX(), 100 + 2 + track / 6, 1e-9);
            EXPECT_DOUBLE_EQ(bar->frame().maxY(), 100 - 2);
            EXPECT_EQ(bar->superlayer(), &scroll->layer());
            EXPECT_EQ(scroll->layer().sublayers().back(), bar) << "above the content";
        }
        finger.up({80, 50});
        // The resting place is in the model as soon as the finger lifts, before the glide has been
        // shown.
        EXPECT_NEAR(scroll->contentOffset().x, c.rest, 2);
        // Runs past the glide and a little longer, since the bar goes only after the content has
        // come to rest.
        core::RunLoop::runFor(ScrollView::scrollAnimationDuration + 0.3);
        EXPECT_EQ(scroll->scrollIndicator(0), nullptr) << "gone once the content rests";
    }
}

// Whoever watches the content offset hears every change, until it lets go of its token.
TEST_F(Scrolling, ObserversOfTheContentOffsetHearEachChangeUntilTheyLetGo) {
    std::vector<double> heard;
    auto token = scroll->observeContentOffset([&](ScrollView& s) { heard.push_back(s.contentOffset().x); });
    scroll->setContentOffset({50, 0});
    ui::test::Finger(*window).drag({150, 50}, {110, 50});
    // One entry comes from the direct call and at least two from the drag. The first being 50 also
    // shows that registering does not itself call the observer.
    ASSERT_GE(heard.size(), 3u) << "heard while the finger moved it";
    EXPECT_EQ(heard.front(), 50);
    EXPECT_EQ(heard.back(), 90);
    const std::size_t count = heard.size();
    // Giving up the token ends the observation; the jump from 90 to 0 that follows must go
    // unheard.
    token.reset();
    scroll->setContentOffset({0, 0});
    EXPECT_EQ(heard.size(), count);
    EXPECT_TRUE(scroll->isScrollEnabled());
    scroll->setScrollEnabled(false);
    ui::test::Finger(*window).drag({150, 50}, {100, 50});
    EXPECT_EQ(scroll->contentOffset().x, 0) << "no drag moves it";
}

namespace {

// A window of scroll views as screens nest them: a vertical list holding a sideways strip and a
// grid that does not scroll by itself, and beside it pages, a zooming view and plain ground.
struct Wheel : ::testing::Test {
    core::ScopedManualClock clock;
    std::shared_ptr<Window> window = ui::test::makeWindow();
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(Rect2D{{0, 0}, {200, 400}});
    std::shared_ptr<ScrollView> strip = std::make_shared<ScrollView>(Rect2D{{0, 100}, {200, 60}});
    std::shared_ptr<ScrollView> grid = std::make_shared<ScrollView>(Rect2D{{0, 200}, {200, 100}});
    std::shared_ptr<ScrollView> pages = std::make_shared<ScrollView>(Rect2D{{200, 0}, {100, 100}});
    std::shared_ptr<ScrollView> zooming = std::make_shared<ScrollView>(Rect2D{{200, 200}, {100, 100}});
    std::shared_ptr<Events> events = std::make_shared<Events>();

    // The largest offsets that result are 1600 for the list, 600 for the strip, 400 for the grid
    // and 200 for the pages. Switching off the grid's pan is what marks it as not scrollable by
    // the user, so the wheel passes it by, and a maximum zoom of 4 makes the last view one that
    // leaves the wheel alone.
    Wheel() {
        list->setContentSize({200, 2000});
        list->setDelegate(events);
        strip->setContentSize({800, 60});
        grid->setContentSize({200, 500});
        grid->panGestureRecognizer()->setEnabled(false);
        pages->setContentSize({300, 100});
        pages->pagingEnabled = true;
        zooming->setContentSize({400, 400});
        zooming->setMaximumZoomScale(4);
        for (const auto& inner : {strip, grid}) list->addSubview(inner);
        for (const auto& outer : {list, pages, zooming}) window->addSubview(outer);
    }
};

}  // namespace

TEST_F(Wheel, ScrollsTheInnermostScrollViewUnderThePointerThatScrollsThatWay) {
    const double step = ScrollView::wheelStep;
    struct Case {
        const char* name;
        Point2D at, notches;
        ScrollView* atItsEnd;  // starts at the end of its content, the others at their start
        bool taken;
        ScrollView* moved;
        Point2D offset;
    };
    // Negative vertical notches move on through the content, as do positive sideways ones. A strip
    // that cannot scroll vertically turns a vertical notch into sideways travel, and hands it to
    // the list only once it is at its end. Pages move by a whole page however small the turn: -0.2
    // gives 100, and one notch back from 200 gives 100 as well.
    const Case cases[] = {
        {"towards the user over the list", {50, 50}, {0, -2}, nullptr, true, list.get(), {0, 2 * step}},
        {"away at the list's top", {50, 50}, {0, 1}, nullptr, false, nullptr, {}},
        {"far past the list's end", {50, 50}, {0, -100}, nullptr, true, list.get(), {0, 1600}},
        {"vertical over a strip that only scrolls sideways", {50, 130}, {0, -1}, nullptr, true, strip.get(), {step, 0}},
        {"sideways over the strip", {50, 130}, {1, 0}, nullptr, true, strip.get(), {step, 0}},
        {"vertical past the strip's end: the list", {50, 130}, {0, -1}, strip.get(), true, list.get(), {0, step}},
        {"sideways over the list", {50, 50}, {1, 0}, nullptr, false, nullptr, {}},
        {"over a grid the user may not scroll", {50, 250}, {0, -1}, nullptr, true, list.get(), {0, step}},
        {"over pages: a page a notch", {250, 50}, {0, -0.2}, nullptr, true, pages.get(), {100, 0}},
        {"back a page", {250, 50}, {0, 1}, pages.get(), true, pages.get(), {100, 0}},
        {"past the last page", {250, 50}, {0, -1}, pages.get(), false, nullptr, {}},
        {"over a zooming view", {250, 250}, {0, -1}, nullptr, false, nullptr, {}},
        {"over no scroll view", {250, 150}, {0, -1}, nullptr, false, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = [&](const ScrollView& view) {
            return &view == c.atItsEnd ? view.maximumContentOffset() : Point2D{0, 0};
        };
        // Puts all five views back, since the case before may have moved one of them.
        for (const auto& view : {list, strip, grid, pages, zooming}) view->setContentOffset(start(*view));
        EXPECT_EQ(sendWheel(*window, c.at, c.notches), c.taken);
        for (const auto& view : {list, strip, grid, pages, zooming}) {
            // The views that should not move are checked too, so a turn that scrolled both an
            // inner and an outer view would fail.
            const Point2D expected = view.get() == c.moved ? c.offset : start(*view);
            EXPECT_EQ(view->contentOffset(), expected);
        }
    }
}

TEST_F(Wheel, ATurnIsADragToTheDelegateAndStopsAFlingOnItsWay) {
    // The model is at 1000 from here on while the shown offset is still on its way, which lets the
    // test tell which of the two the wheel starts from.
    list->setContentOffset({0, 1000}, true);
    clock.clock().advance(ScrollView::scrollAnimationDuration / 2);
    const double shown = list->layer().presentation().bounds.origin.y;
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 1000);
    events->seen.clear();
    ASSERT_TRUE(sendWheel(*window, {50, 50}, {0, -1}));
    ASSERT_FALSE(events->seen.empty());
    EXPECT_EQ(events->seen.front(), "begin");
    EXPECT_EQ(events->seen.back(), "end");
    EXPECT_NEAR(list->contentOffset().y, shown + ScrollView::wheelStep, 1e-9) << "on from where it was seen";
    // Lets the time of the interrupted animation pass, to show that it does not carry the list on
    // towards 1000.
    clock.clock().advance(ScrollView::scrollAnimationDuration);
    EXPECT_NEAR(list->layer().presentation().bounds.origin.y, shown + ScrollView::wheelStep, 1e-9);

    // A dragged list keeps to the finger.
    ui::test::Finger finger(*window);
    finger.down({50, 300});
    finger.move({50, 250});
    ASSERT_TRUE(list->isDragging());
    const double held = list->contentOffset().y;
    // The turn is taken, so it goes to no other view, yet the offset stays where the finger holds
    // it.
    EXPECT_TRUE(sendWheel(*window, {50, 50}, {0, -1}));
    EXPECT_EQ(list->contentOffset().y, held);
    finger.up({50, 250});
}
