/*
 * Tests what a stroke's speed and direction lead to: whether a swipe is recognised, and where a
 * dragged collection view comes to rest. Both tests feed touches through stroke(), which steps a
 * manual clock between them so that the speed is exact. The swipe test counts how often the
 * recogniser ends, and the snapping test lets a layout subclass choose the resting offset and
 * records the velocity it was given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CollectionView.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"
#include "platform/ui/SwipeGestureRecognizer.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;
using core::Point2D;
using core::Rect2D;

namespace {

// A finger moved in steps with the clock stepped between them, so its speed is known.
void stroke(Window& window, core::ScopedManualClock& clock, Point2D from, Point2D to, double seconds, int steps = 5) {
    // The same touch number 1 is used in all phases, which makes them one finger from start to
    // lift.
    window.sendTouches({{1, TouchPhase::began, from}}, core::Clock::current().now());
    for (int i = 1; i <= steps; ++i) {
        // The clock moves before each touch is stamped: 0.2 seconds in 5 steps puts the moves 40
        // ms apart. Without this all touches would share one time and have no speed.
        clock.clock().advance(seconds / steps);
        window.sendTouches({{1, TouchPhase::moved, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}}},
                           core::Clock::current().now());
    }
    // Lifted at the time and place of the last move, so no pause at the end lowers the finger's
    // speed.
    window.sendTouches({{1, TouchPhase::ended, to}}, core::Clock::current().now());
}

TEST(Swipe, RecognisesAQuickStraightStrokeInAnAllowedDirectionOnly) {
    struct Case {
        const char* name;
        Point2D to;
        double seconds;
        unsigned allowed;
        bool recognised;
    };
    // All strokes start at (150, 200). The one to the right covers 110 points in 0.2 seconds, or
    // 550 a second; the slow one covers the same way at about 73 a second, and the short one goes
    // only 30 points. The diagonal moves 80 points along both axes and is refused even though
    // right and down are both allowed.
    const Case cases[] = {
        {"right", {260, 200}, 0.2, swipeDirectionRight, true},
        {"left among two allowed", {40, 200}, 0.2, swipeDirectionLeft | swipeDirectionRight, true},
        {"down", {150, 300}, 0.2, swipeDirectionDown, true},
        {"left when only right", {40, 200}, 0.2, swipeDirectionRight, false},
        {"too short", {180, 200}, 0.2, swipeDirectionRight, false},
        {"too slow", {260, 200}, 1.5, swipeDirectionRight, false},
        {"diagonal", {230, 280}, 0.2, swipeDirectionRight | swipeDirectionDown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock, window and recogniser are new for each case, so no touch or state carries over.
        core::ScopedManualClock clock;
        auto window = ui::test::makeWindow(320, 480);
        auto swipe = std::make_shared<SwipeGestureRecognizer>();
        swipe->direction = c.allowed;
        int fired = 0;
        // The target may be called for other states too, so only calls in the ended state are
        // counted.
        swipe->addTarget(nullptr, [&](GestureRecognizer& r) { fired += r.state() == GestureState::ended; });
        window->addGestureRecognizer(swipe);
        stroke(*window, clock, {150, 200}, c.to, c.seconds);
        EXPECT_EQ(fired, c.recognised ? 1 : 0);
    }
}

// Snaps to whole hundreds ahead in the direction the content was flung.
struct HundredsLayout : CollectionViewFlowLayout {
    std::vector<Point2D> heard;
    Point2D targetContentOffsetForProposedContentOffset(Point2D proposed, Point2D velocity) override {
        heard.push_back(velocity);
        // Forward velocity rounds up and anything else, zero included, rounds down: a proposal of
        // 150 becomes 200 or 100. A proposal already on a hundred stays there either way.
        return {velocity.x > 0 ? std::ceil(proposed.x / 100) * 100 : std::floor(proposed.x / 100) * 100, proposed.y};
    }
};

// Twenty items of 90 points need at least 1800, far more than the 320 in sight, so the offsets
// tested below are not cut short by the end of the content.
struct Cards : CollectionViewDataSource {
    int numberOfItemsInSection(CollectionView&, int) override { return 20; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& cv, const IndexPath& ip) override {
        return cv.dequeueReusableCell("card", ip);
    }
};

TEST(Snapping, ADragEndsWhereTheLayoutSaysWithTheContentsVelocity) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow(320, 480);
    auto layout = std::make_shared<HundredsLayout>();
    layout->setScrollDirection(ScrollDirection::horizontal);
    layout->setItemSize({90, 100});
    auto cards = std::make_shared<Cards>();
    auto strip = std::make_shared<CollectionView>(Rect2D{{0, 0}, {320, 120}}, layout);
    strip->registerCell("card", [] { return std::make_shared<CollectionViewCell>(); });
    strip->setDataSource(cards);
    window->addSubview(strip);
    // The strip must be laid out before the stroke, so that it has content to scroll.
    window->layoutIfNeeded();

    stroke(*window, clock, {250, 60}, {100, 60}, 0.2);  // the finger goes left: the content moves on
    // Stops the test here if the layout was never asked, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(layout->heard.empty());
    // The velocity is the content offset's, not the finger's: a finger going left gives a positive
    // x.
    EXPECT_GT(layout->heard.back().x, 0);
    clock.clock().advance(1);
    core::RunLoop::runFor(1);
    // The finger went 150 points, and the strip rests on the next whole hundred ahead instead.
    EXPECT_EQ(strip->contentOffset().x, 200);

    // A drag of 70 points back from 200 leaves a proposal between 100 and 200, which the negative
    // velocity rounds down to 100.
    stroke(*window, clock, {100, 60}, {170, 60}, 0.2);
    EXPECT_LT(layout->heard.back().x, 0);
    core::RunLoop::runFor(1);
    EXPECT_EQ(strip->contentOffset().x, 100);
}

}  // namespace
