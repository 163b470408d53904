/*
 * Drives the pressed look of a view and a collection cell with simulated touches and a manual
 * clock, so animations advance only when a test runs the loop. A press shrinks the view to 0.95
 * over 0.1 seconds, and a release brings it back over another 0.1. Only when it is back at full
 * size does the delegate hear of the tap. Two flags carry the state between these steps:
 * shouldTriggerDelegate, which is set by the press, and isAnimationLocked, which is set during the
 * release.
 */
#include <gtest/gtest.h>

#include "foundation/HighlightableUIVIew.hpp"
#include "foundation/UIHighlightableCVCell.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;

namespace {

struct TapCounter : HighlightableUIViewDelegate {
    int taps = 0;
    void highlightableViewDidTap(HighlightableUIVIew&) override { ++taps; }
};

class PressHighlight : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::test::makeWindow();
        view = std::make_shared<HighlightableUIVIew>(core::Rect2D{{50, 50}, {100, 100}});
        view->delegate = counter;
        window->addSubview(view);
    }
    // Reads the scale as shown at this moment of the animation; the tests that use
    // view->transform() read the value set on the view itself.
    double shownScale() const { return ui::AffineParts::decompose(view->layer().presentation().transform).scaleX; }
    void step(double seconds) { core::RunLoop::runFor(seconds); }

    // Declared first, so it is in place before the window and view are made and is destroyed after
    // them.
    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<HighlightableUIVIew> view;
    std::shared_ptr<TapCounter> counter = std::make_shared<TapCounter>();
};

}  // namespace

TEST_F(PressHighlight, ShrinksWhilePressedAndReportsTheTapAfterSpringingBack) {
    ui::test::Finger f(*window);
    f.down({100, 100});
    EXPECT_TRUE(view->shouldTriggerDelegate);
    step(0.1);
    EXPECT_NEAR(shownScale(), 0.95, 1e-9);
    EXPECT_FALSE(view->isAnimationLocked);
    f.up({100, 100});
    EXPECT_EQ(counter->taps, 0) << "only once back at full size";
    step(0.05);
    EXPECT_EQ(counter->taps, 0);
    // Together with the step before, this makes 0.101 seconds, just past the 0.1 second release,
    // so rounding can't leave the animation unfinished.
    step(0.051);
    EXPECT_EQ(counter->taps, 1);
    EXPECT_NEAR(shownScale(), 1, 1e-9);
    EXPECT_FALSE(view->shouldTriggerDelegate);
    step(1);
    EXPECT_EQ(counter->taps, 1);
}

TEST_F(PressHighlight, AMovedOrCancelledTouchReportsNothing) {
    ui::test::Finger f(*window);
    f.down({100, 100});
    // One point of movement is already enough to lose the tap, though the view must still return
    // to full size.
    f.move({101, 100});
    f.up({101, 100});
    step(0.5);
    EXPECT_EQ(counter->taps, 0);
    EXPECT_EQ(view->transform(), core::Affine::identity());

    f.down({100, 100});
    // Cancels halfway through the shrink, so the way back starts from an animation that hasn't
    // finished.
    step(0.05);
    f.cancel({100, 100});
    step(0.5);
    EXPECT_EQ(counter->taps, 0);
    EXPECT_EQ(view->transform(), core::Affine::identity());
}

TEST_F(PressHighlight, APressDuringTheReleaseIsSkipped) {
    ui::test::Finger f(*window);
    f.tap({100, 100});
    step(0.05);
    ASSERT_TRUE(view->isAnimationLocked);
    f.down({100, 100});
    step(0.5);
    EXPECT_EQ(view->transform(), core::Affine::identity()) << "left at full size";
    // The one tap belongs to the first press; the second neither shrinks the view nor adds a
    // report.
    EXPECT_EQ(counter->taps, 1);
}

TEST_F(PressHighlight, WithoutADelegateItAnimatesTheSame) {
    view->delegate.reset();
    ui::test::Finger f(*window);
    f.down({100, 100});
    step(0.1);
    EXPECT_NEAR(shownScale(), 0.95, 1e-9);
    f.up({100, 100});
    step(0.1);
    EXPECT_NEAR(shownScale(), 1, 1e-9);
}

TEST(HighlightableCell, AnimatesWhenPressedAndReleased) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow();
    auto cell = std::make_shared<UIHighlightableCVCell>(core::Rect2D{{0, 0}, {80, 80}});
    window->addSubview(cell);
    ui::test::Finger f(*window);
    f.down({40, 40});
    EXPECT_TRUE(cell->shouldTriggerDelegate);
    core::RunLoop::runFor(0.1);
    // Unlike the fixture's view, the cell has no delegate here, so its flag and transform are what
    // can be checked.
    EXPECT_EQ(cell->transform(), core::Affine::scale(0.95, 0.95));
    f.up({40, 40});
    EXPECT_FALSE(cell->shouldTriggerDelegate);
    core::RunLoop::runFor(0.1);
    EXPECT_EQ(cell->transform(), core::Affine::identity());
}

// Views made on the stack or held by a unique_ptr get the pressed look too; nothing may throw.
TEST(PressHighlightWithoutSharedOwner, AnimatesAndNeverThrows) {
    core::ScopedManualClock clock;
    // Neither object is owned by a shared_ptr, so a handler that called shared_from_this would
    // throw std::bad_weak_ptr.
    HighlightableUIVIew view({{0, 0}, {80, 80}});
    auto cell = std::make_unique<UIHighlightableCVCell>(core::Rect2D{{0, 0}, {80, 80}});
    const ui::TouchEvent event({}, 0);
    // Both casts are needed because the loop's braced list must have a single element type.
    for (ui::View* pressed : {static_cast<ui::View*>(&view), static_cast<ui::View*>(cell.get())}) {
        ASSERT_NO_THROW(pressed->touchesBegan({}, event));
        core::RunLoop::runFor(0.1);
        EXPECT_EQ(pressed->transform(), core::Affine::scale(0.95, 0.95));
        ASSERT_NO_THROW(pressed->touchesEnded({}, event));
        core::RunLoop::runFor(0.1);
        EXPECT_EQ(pressed->transform(), core::Affine::identity());
        // A second press still shows.
        pressed->touchesBegan({}, event);
        core::RunLoop::runFor(0.1);
        EXPECT_EQ(pressed->transform(), core::Affine::scale(0.95, 0.95));
        pressed->touchesCancelled({}, event);
        core::RunLoop::runFor(0.1);
    }
}
