/*
 * Drives a scroll view that zooms its content through code, pinches, double taps and zoomToRect,
 * and checks the resulting scale, offset and delegate events. The delegate hands over the view to
 * scale and logs what it is told, while the fixture puts both in a window under a manual clock.
 * Gestures enter through the window as touches, and the results are read back from the scroll
 * view. Two scales matter: the one the scroll view reports, which jumps to its target at once, and
 * the one the layer presents, which gets there only after settle() has run the animation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;
using core::Point2D;
using core::Rect2D;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The zooming view's events, and the view itself.
struct Zoomer : ScrollViewDelegate {
    // Held by shared_ptr because viewForZoomingInScrollView hands out a bare pointer, so the
    // delegate must keep the view alive as long as the scroll view may ask for it.
    std::shared_ptr<View> content = std::make_shared<View>(Rect2D{{0, 0}, {400, 400}});
    std::vector<std::string> seen;
    std::vector<double> endScales;
    View* viewForZoomingInScrollView(ScrollView&) override { return content.get(); }
    // A null view is logged as "begin?", so a missing argument fails the comparison of the event
    // lists without a check of its own.
    void scrollViewWillBeginZooming(ScrollView&, View* view) override { seen.push_back(view ? "begin" : "begin?"); }
    void scrollViewDidZoom(ScrollView&) override {
        // Repeated zoom events in a row are logged once, so the expected lists do not depend on
        // how many steps a pinch is made of.
        if (seen.empty() || seen.back() != "zoom") seen.push_back("zoom");
    }
    void scrollViewDidEndZooming(ScrollView&, View* view, double scale) override {
        seen.push_back(view ? "end" : "end?");
        endScales.push_back(scale);
    }
};

// A 200 × 200 scroll view at the window's origin over a 400 × 400 view that zooms from 0.5 to 4.
struct Zooming : ::testing::Test {
    // Declared first so that the manual clock is in place before the window and the views are
    // built, and goes away only after them.
    core::ScopedManualClock clock;
    std::shared_ptr<Window> window = ui::test::makeWindow();
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect2D{{0, 0}, {200, 200}});
    std::shared_ptr<Zoomer> zoomer = std::make_shared<Zoomer>();

    Zooming() {
        scroll->setDelegate(zoomer);
        scroll->addSubview(zoomer->content);
        window->addSubview(scroll);
        // The limits are set before the scale, which is held within them; 1 lies between 0.5 and 4
        // and so is kept.
        scroll->setMinimumZoomScale(0.5);
        scroll->setMaximumZoomScale(4);
        scroll->setZoomScale(1);
        // Whatever the setup reported is dropped, so each test compares only the events it caused.
        zoomer->seen.clear();
    }
    // The content point (in the zooming view's own points) under a window point.
    Point2D contentAt(Point2D p) const { return zoomer->content->convertPointFrom(p, nullptr); }
    // Reads the horizontal scale on screen at this moment, which during an animation differs from
    // zoomScale().
    double shownScale() const { return zoomer->content->layer().presentation().transform.a; }
    // Moves the clock on by a second, then lets the run loop work off what has come due. Without
    // it, tests would read animations half way or carry them into the next case.
    void settle() {
        clock.clock().advance(1);
        core::RunLoop::runUntilIdle();
    }
};

void expectNear(Point2D a, Point2D b, double tolerance = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

}  // namespace

TEST_F(Zooming, TheScaleStaysWithinTheLimitsAndTheContentFollowsIt) {
    struct Case {
        const char* name;
        double asked, shown;
    };
    // The cases run in order on one scroll view. The NaN, zero, negative and infinite cases expect
    // 4 because they are ignored and the case before them stopped at the maximum, so reordering
    // them changes the right answers.
    const Case cases[] = {
        {"inside", 2, 2},      {"below the minimum", 0.1, 0.5}, {"above the maximum", 10, 4},
        {"a NaN", kNaN, 4},    {"zero", 0, 4},                  {"negative", -2, 4},
        {"infinite", kInfinity, 4}, {"back inside", 1.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setZoomScale(c.asked);
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.shown);
        EXPECT_DOUBLE_EQ(zoomer->content->transform().a, c.shown);
        // The content size grows with the scale: 400 points at a scale of 2 give 800 to scroll
        // over.
        EXPECT_DOUBLE_EQ(scroll->contentSize().width, 400 * c.shown);
        // The zoomed view's corner must stay at the origin. Scaling by 2 about an unmoved centre
        // would put it at -200, out of reach of scrolling.
        expectNear(zoomer->content->frame().origin, {0, 0});
    }
    EXPECT_EQ(zoomer->seen, (std::vector<std::string>{"zoom"})) << "zooming in code tells only that it zoomed";

    // Limits that are not scales are refused; zooming is on only while the maximum is above the minimum.
    scroll->setMinimumZoomScale(kNaN);
    scroll->setMaximumZoomScale(-1);
    EXPECT_EQ(scroll->minimumZoomScale(), 0.5);
    EXPECT_EQ(scroll->maximumZoomScale(), 4);
    // Checked before zooming is switched off, so that the null further down is known to come from
    // the change of limit.
    ASSERT_NE(scroll->pinchGestureRecognizer(), nullptr);
    // The maximum now equals the minimum of 0.5, which leaves no range to zoom in, and the pinch
    // recogniser goes with it.
    scroll->setMaximumZoomScale(0.5);
    EXPECT_FALSE(scroll->zoomingEnabled());
    EXPECT_EQ(scroll->pinchGestureRecognizer(), nullptr);
}

TEST_F(Zooming, APinchZoomsAboutTheFingersAndADragThenScrollsWithinTheZoomedContent) {
    const Point2D centre{120, 80};
    // Taken before the pinch, because the same window point maps through the new scale and offset
    // afterwards.
    const Point2D anchor = contentAt(centre);
    // The fingers spread from 40 to 120 points, a ratio of 3, which multiplies the starting zoom
    // of 1.
    ui::test::pinch(*window, centre, 40, 120);
    EXPECT_NEAR(scroll->zoomScale(), 3, 1e-9);
    // Content point (120, 80) lies at (360, 240) once zoomed by 3, so the offset must have become
    // (240, 160) to keep it under the fingers.
    expectNear(contentAt(centre), anchor, 1e-6);
    EXPECT_EQ(zoomer->seen, (std::vector<std::string>{"begin", "zoom", "end"}));
    ASSERT_EQ(zoomer->endScales.size(), 1u);
    EXPECT_NEAR(zoomer->endScales[0], 3, 1e-9);

    // Dragging far to the left stops at the zoomed content's right edge.
    ui::test::Finger(*window).drag({180, 100}, {-900, 100}, 8);
    settle();
    // The content is 400 × 3 = 1200 points wide and the view shows 200 of them, so 1000 is the
    // furthest offset.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 1200 - 200);
}

TEST_F(Zooming, APinchPastTheLimitsGivesWayWhenAskedAndComesBackOnRelease) {
    struct Case {
        const char* name;
        bool bounces;
        double fromSpread, toSpread;  // eight times in or out from a zoom of 1
        double limit;
    };
    const Case cases[] = {
        {"in, bouncing", true, 20, 160, 4},
        {"in, held at the limit", false, 20, 160, 4},
        {"out, bouncing", true, 160, 20, 0.5},
        {"out, held at the limit", false, 160, 20, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setZoomScale(1);
        // Ends the spring-back of the case before, so each pinch starts from a scale of 1 at rest.
        settle();
        scroll->bouncesZoom = c.bounces;
        ui::test::TwoFingers fingers(*window);
        const Point2D centre{100, 100};
        fingers.down(centre, c.fromSpread);
        // Four even steps: from 20 to 160 the spread goes through 55, 90, 125 and 160.
        for (int i = 1; i <= 4; ++i) fingers.move(centre, c.fromSpread + (c.toSpread - c.fromSpread) * i / 4);
        const double held = scroll->zoomScale();
        if (c.bounces) {
            EXPECT_NE(held, c.limit) << "past the limit";
            const double wanted = c.toSpread / c.fromSpread;
            // Past the limit, half of the excess is kept on a logarithmic scale. Pinching in asks
            // for 8 against a limit of 4 and holds 4 × √2, about 5.66; pinching out asks for 0.125
            // against 0.5 and holds 0.25.
            EXPECT_NEAR(std::log(held / c.limit), std::log(wanted / c.limit) / 2, 1e-9)
                << "at the square root of the way past it";
        } else {
            EXPECT_DOUBLE_EQ(held, c.limit);
        }
        fingers.up(centre, c.toSpread);
        // Read before settle(): on release the scale is already the limit and the end is already
        // reported with it, though the screen may still be springing back.
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.limit) << "at rest on the limit";
        EXPECT_DOUBLE_EQ(zoomer->endScales.back(), c.limit);
        settle();
        EXPECT_DOUBLE_EQ(shownScale(), c.limit) << "shown there once the spring-back ended";
    }
}

TEST_F(Zooming, FingersThatAreNotNumbersLeaveTheZoomWhereItWas) {
    ui::test::TwoFingers fingers(*window);
    fingers.down({100, 100}, 40);
    fingers.move({100, 100}, 80);
    const double zoomed = scroll->zoomScale();
    ASSERT_NEAR(zoomed, 2, 1e-9);
    // First the centre is not a number while the spread is good, then the other way round, because
    // either one alone could spoil the scale or the offset.
    fingers.move({kNaN, 100}, 120);
    fingers.move({100, 100}, kNaN);
    // Compared exactly, not nearly: an ignored move must not touch the scale at all.
    EXPECT_EQ(scroll->zoomScale(), zoomed);
    EXPECT_TRUE(std::isfinite(scroll->contentOffset().x) && std::isfinite(scroll->contentOffset().y));
    // Lifts at the last good spread of 80, so the release itself asks for no other scale.
    fingers.up({100, 100}, 80);
    EXPECT_EQ(scroll->zoomScale(), zoomed);

    // Two fingers that come down on one point give no scale to follow.
    ui::test::TwoFingers(*window, 21).down({50, 50}, 0);
    // The spread began at 0, so the ratio 60 / 0 has no finite value and the scale must stay as it
    // was.
    ui::test::TwoFingers(*window, 21).move({50, 50}, 60);
    ui::test::TwoFingers(*window, 21).up({50, 50}, 60);
    EXPECT_EQ(scroll->zoomScale(), zoomed);
}

TEST_F(Zooming, ADoubleTapZoomsInAboutTheTapAndBackOutWhenAskedFor) {
    scroll->setZoomScale(0.5);
    ui::test::Finger finger(*window);
    finger.tap({40, 60});
    finger.tap({40, 60});
    settle();
    EXPECT_EQ(scroll->zoomScale(), 0.5) << "not unless asked for";

    scroll->setZoomsOnDoubleTap(true);
    ASSERT_NE(scroll->doubleTapGestureRecognizer(), nullptr);
    zoomer->seen.clear();
    // At half scale, window point (150, 120) is content point (300, 240). At a scale of 1,
    // centring it in the 200-point view needs the offset (200, 140), and 200 is just the furthest
    // the 400-point content scrolls.
    const Point2D tapped = contentAt({150, 120});
    finger.tap({150, 120});
    finger.tap({150, 120});
    // The target scale is reported straight after the second tap, before any animation has run.
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    // The tapped point comes to the middle as far as the scrolling limits allow.
    expectNear(scroll->contentOffset(), {tapped.x - 100, tapped.y - 100});
    EXPECT_EQ(zoomer->seen.back(), "zoom") << "the zoom ends with its animation";
    settle();
    EXPECT_EQ(zoomer->seen, (std::vector<std::string>{"begin", "zoom", "end"}));
    EXPECT_DOUBLE_EQ(shownScale(), 1);

    // Now zoomed in, the same gesture goes the other way, from 1 back to the minimum of 0.5.
    finger.tap({20, 20});
    finger.tap({20, 20});
    settle();
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 0.5) << "back out to the whole";
    EXPECT_DOUBLE_EQ(zoomer->endScales.back(), 0.5);

    scroll->setZoomsOnDoubleTap(false);
    EXPECT_EQ(scroll->doubleTapGestureRecognizer(), nullptr);
}

TEST_F(Zooming, ZoomingToARectangleFitsItAndCentresIt) {
    struct Case {
        const char* name;
        Rect2D rect;
        double zoom;
        Point2D offset;
    };
    // The zoom is the smaller of the two fits: 200 / 100 = 2 and 200 / 50 = 4 give 2 for the wide
    // rectangle. The offset is the rectangle's centre times the zoom, less half the view. The
    // 10-point square would need 20 and stops at 4. The last two are refused and keep the 0.5 and
    // the zero offset of the case before them, so the order matters.
    const Case cases[] = {
        {"a wide rectangle", {{100, 100}, {100, 50}}, 2, {150 * 2 - 100, 125 * 2 - 100}},
        {"a small one, as far as the maximum", {{300, 300}, {10, 10}}, 4, {305 * 4 - 100, 305 * 4 - 100}},
        {"the whole, at the minimum", {{0, 0}, {400, 400}}, 0.5, {0, 0}},
        {"no area", {{10, 10}, {0, 20}}, 0.5, {0, 0}},
        {"not numbers", {{kNaN, 10}, {20, 20}}, 0.5, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->zoomToRect(c.rect, false);
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.zoom);
        expectNear(scroll->contentOffset(), c.offset);
    }
    // Animated from the 0.5 left by the table above: the scroll view reports 2 at once, while the
    // layer still shows 0.5 until the animation has run.
    scroll->zoomToRect({{100, 100}, {100, 100}}, true);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    EXPECT_DOUBLE_EQ(shownScale(), 0.5) << "shown from where it was";
    settle();
    EXPECT_DOUBLE_EQ(shownScale(), 2);
}
