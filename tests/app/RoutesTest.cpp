// Routers: the picker route as a navigation controller's delegate (pushes and pops go through its
// animator), and the line each router leaves at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/EditorRouteInfo.hpp"
#include "app/MakeupEditorRouter.hpp"
#include "app/PickerRouter.hpp"
#include "app/VQTutorialRouter.hpp"
#include "app/PushPopAnimator.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Layer.hpp"
#include "platform/ui/Window.hpp"
#include "tests/foundation/MediaTestSupport.hpp"

namespace pellix {
namespace {

// A push and then a pop are each sampled 0.15 into their animation on a manual clock, so the
// in-between values do not depend on how fast the machine runs, and are then settled to check what
// is left behind.
TEST(PickerRoute, PushesAndPopsThroughItsAnimatorFadeAndSlideTheScreens) {
    test::TempRoot root;
    core::ScopedManualClock clock;
    test::Scene scene;
    auto router = PickerRouter::create();
    // The navigation controller gets its animator through the delegate, so the router has to be in
    // place before the first push.
    scene.navigation->delegate = router;
    const auto& home = scene.screen;
    auto next = std::make_shared<ui::ViewController>();
    const double width = scene.navigation->view().bounds().width();

    scene.navigation->pushViewController(next, true);
    clock.clock().advance(0.15);
    // The layer's presentation holds the animated values at the given time, while alpha and
    // transform on the view, checked after settling, are the values it keeps.
    const auto comingIn = next->view().layer().presentation(clock.clock().now());
    const auto goingOut = home->view().layer().presentation(clock.clock().now());
    EXPECT_GT(comingIn.opacity, 0.0);
    EXPECT_LT(comingIn.opacity, 1.0);
    EXPECT_GT(comingIn.transform.tx, 0.0) << "a push comes in from the right";
    EXPECT_LT(goingOut.transform.tx, 0.0) << "and sends the screen beneath to the left";
    // With a width of 400 the offset must lie between -416 and 0, both excluded: the screen is
    // caught on its way.
    EXPECT_GT(goingOut.transform.tx, -(width + 16));
    scene.settle();
    EXPECT_EQ(scene.navigation->topViewController(), next.get());
    EXPECT_EQ(home->view().superview(), nullptr);
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(next->view().alpha(), 1.0);
    EXPECT_EQ(next->view().transform(), core::Affine{});

    scene.navigation->popViewController(true);
    clock.clock().advance(0.15);
    EXPECT_LT(home->view().layer().presentation(clock.clock().now()).transform.tx, 0.0) << "a pop comes in from the left";
    scene.settle();
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(home->view().alpha(), 1.0);
    EXPECT_EQ(home->view().transform(), core::Affine{});
    EXPECT_EQ(next->view().alpha(), 1.0) << "a screen leaves as it was, should it come back";
}

TEST(Routers, EachLogsItsOwnKindAtItsEnd) {
    const std::pair<std::function<std::shared_ptr<Router>()>, std::string> kinds[] = {
        {[] { return std::make_shared<Router>(); }, "dealloc Router"},
        {[] { return std::make_shared<VQTutorialRouter>(); }, "dealloc VQTutorialRouter"},
        {[] { return PickerRouter::create(); }, "dealloc PickerRouter"},
        {[] { return MakeupEditorRouter::create(); }, "dealloc MakeupEditorRouter"},
        {[] { return BackRouter::create(); }, "dealloc BackRouter"},
    };
    for (const auto& [make, line] : kinds) {
        // A new capture for each kind keeps the lines of the routers before it out of the count.
        core::ConsoleCapture console;
        // The returned pointer is a temporary, and resetting it ends the router while the capture
        // still listens. Whole lines are compared, so "dealloc PickerRouter" does not count as
        // "dealloc Router".
        make().reset();
        const auto lines = console.lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    }
}

}  // namespace
}  // namespace pellix
