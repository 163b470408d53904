// The host's question "does an animation still run?" across clock changes.
#include <gtest/gtest.h>

#include "platform/core/Clock.hpp"
#include "platform/ui/Redraw.hpp"

namespace pellix::ui {
namespace {

TEST(Redraw, AnAnimationRunsUntilItsEndOnItsOwnClockOnly) {
    double end = 0;
    {
        core::ScopedManualClock clock;
        clock.clock().set(50000);
        end = clock.clock().now() + 0.3;
        Redraw::animateUntil(end);
        EXPECT_TRUE(Redraw::isAnimating(clock.clock().now()));
        EXPECT_FALSE(Redraw::isAnimating(end));
    }
    // A later clock starts far earlier: the ended scope's animation must not keep it drawing.
    core::ScopedManualClock later;
    EXPECT_LT(later.clock().now(), end);
    EXPECT_FALSE(Redraw::isAnimating(later.clock().now()));
    Redraw::animateUntil(later.clock().now() + 1);
    EXPECT_TRUE(Redraw::isAnimating(later.clock().now()));
    later.clock().advance(1);
    EXPECT_FALSE(Redraw::isAnimating(later.clock().now()));
}

}  // namespace
}  // namespace pellix::ui
