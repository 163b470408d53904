/*
 * Checks that the key window is found and that the visible screen is read from the navigation
 * stack at its root.
 */
#include <gtest/gtest.h>

#include "foundation/WindowHelpers.hpp"
#include "platform/ui/NavigationController.hpp"

using namespace pellix;

TEST(WindowHelpers, FindTheKeyWindowAndTheVisibleScreenOfItsNavigationStack) {
    auto plain = std::make_shared<ui::Window>(core::Rect2D{{0, 0}, {100, 200}});
    auto key = std::make_shared<ui::Window>(core::Rect2D{{0, 0}, {100, 200}});
    // Windows exist, but none is key yet.
    EXPECT_EQ(topVisibleViewController(), nullptr);

    auto first = std::make_shared<ui::ViewController>();
    auto second = std::make_shared<ui::ViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(first);
    key->setRootViewController(navigation);
    key->makeKeyAndVisible();
    EXPECT_EQ(currentKeyWindow(), key);
    // Pushed without animation, so the new screen is on top at once.
    navigation->pushViewController(second, false);
    EXPECT_EQ(topVisibleViewController(), second.get());

    // A plain root screen does not count, even in the key window.
    key->setRootViewController(first);
    EXPECT_EQ(topVisibleViewController(), nullptr) << "the root is not a navigation stack";
}
