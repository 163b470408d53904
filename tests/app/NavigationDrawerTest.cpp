/*
 * Drives the settings drawer as a user would, in a headless window under a manual clock, and
 * checks what ends up on the screen. Each test starts with the drawer hidden over a bare home
 * controller, opens it, taps or holds a point in the window and moves the clock on by hand.
 * Whatever a tap brings up is read back as the controller that home presents. Opening comes before
 * any tap, and animations and timed alerts move only as far as the clock is advanced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/NavigationDrawerItemCell.hpp"
#include "app/NavigationDrawerPresenter.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Button.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;

namespace {

class Drawer : public ::testing::Test {
protected:
    void SetUp() override {
        // Home is in the window before the presenter is made, since the presenter puts its drawer
        // into home's view.
        home = std::make_shared<ui::ViewController>();
        host.window().setRootViewController(home);
        host.window().makeKeyAndVisible();
        host.advance(0.1);
        presenter = NavigationDrawerPresenter::initWithPresenter(home);
        drawer = presenter->drawerView;
    }
    // Null both when home presents nothing and when it presents something other than an alert.
    std::shared_ptr<ui::AlertController> shownAlert() {
        return std::dynamic_pointer_cast<ui::AlertController>(home->presentedViewController());
    }
    // The extra 0.1 s carries the clock past the end of the slide, so later checks and taps meet
    // resting positions.
    void show() {
        presenter->drawerActive(true, true);
        host.advance(NavigationDrawerView::animationDuration + 0.1);
        host.window().layoutIfNeeded();
    }
    // The row's centre is in the table's coordinates, so it is converted to the window's before
    // the tap.
    void tapRow(int row) {
        const core::Rect2D r = drawer->tableView->rectForRow({0, row});
        host.tap(drawer->tableView->convertPointTo({r.midX(), r.midY()}, nullptr));
    }

    test::TempRoot root;
    // Declared before the host, so the manual clock is in place when the host is built and
    // outlives it.
    core::ScopedManualClock clock;
    host::HeadlessHost host;
    std::shared_ptr<ui::ViewController> home;
    std::shared_ptr<NavigationDrawerPresenter> presenter;
    std::shared_ptr<NavigationDrawerView> drawer;
};

TEST_F(Drawer, HoldsTheRowsAndTheBottomBarInOrderAndWaitsHidden) {
    EXPECT_TRUE(drawer->isHidden());
    EXPECT_EQ(drawer->superview(), &home->view());
    std::vector<std::string> rows, bar;
    for (const auto& item : drawer->arrItems) rows.push_back(item->title);
    for (const auto& item : drawer->bottomBarItems) bar.push_back(item->title);
    EXPECT_EQ(rows, (std::vector<std::string>{"Tutorial", "More Apps", "Rate Us", "Contact Us"}));
    EXPECT_EQ(bar, (std::vector<std::string>{"Terms", "Privacy"}));
    for (const auto& item : drawer->arrItems) EXPECT_EQ(item->titleColor, ui::Color::gray(125 / 255.0));
    EXPECT_EQ(drawer->arrItems[0]->titleFont.pointSize(), 16);
    EXPECT_EQ(drawer->bottomBarItems[0]->titleFont.pointSize(), 14);
    EXPECT_EQ(drawer->topInset, 44);
    // Row height scales with the width: 50 at 320 wide, 100 at 640.
    EXPECT_DOUBLE_EQ(drawer->itemHeight, 50 * home->view().bounds().width() / 320);
}

TEST_F(Drawer, SlidesInOverADimmedBackdropAndOutAgain) {
    show();
    EXPECT_FALSE(drawer->isHidden());
    EXPECT_EQ(drawer->drawerView->frame().minX(), 0);
    EXPECT_DOUBLE_EQ(drawer->drawerViewBackground->alpha(), 0.5);
    ASSERT_NE(drawer->tableView->cellForRow({0, 3}), nullptr);
    EXPECT_EQ(std::static_pointer_cast<NavigationDrawerItemCell>(drawer->tableView->cellForRow({0, 3}))->lblTitle->text(),
              "Contact Us");
    const auto written = host.writePNG(test::outputPath("settings/drawer.png"));
    EXPECT_TRUE(written.ok()) << written.error();

    // The bottom bar's buttons stand evenly spaced.
    std::vector<ui::View*> buttons;
    double contentWidth = 0;
    for (const auto& v : drawer->scrollView->subviews()) {
        buttons.push_back(v.get());
        contentWidth += v->bounds().width();
    }
    ASSERT_EQ(buttons.size(), 2u);
    // Two buttons leave three equal gaps: left, middle and right. With a bar 320 wide and buttons
    // of 60 and 80, each gap is (320 - 140) / 3 = 60, so the buttons start at 60 and 180.
    const double spacing = (drawer->scrollView->bounds().width() - contentWidth) / 3;
    EXPECT_NEAR(buttons[0]->frame().minX(), spacing, 1e-9);
    EXPECT_NEAR(buttons[1]->frame().minX(), buttons[0]->frame().maxX() + spacing, 1e-9);

    presenter->drawerActive(false, true);
    host.advance(NavigationDrawerView::animationDuration + 0.1);
    EXPECT_DOUBLE_EQ(drawer->drawerViewBackground->alpha(), 0);
    EXPECT_EQ(drawer->frame().minX(), -home->view().bounds().width()) << "the whole drawer moves off to the left";
}

TEST_F(Drawer, WithoutMailTheContactRowSaysSoForTwoSeconds) {
    // No mail program, and an outbox that cannot be created because its parent is a regular file:
    // both ways to deliver the message fail.
    presenter->mailRoute = {std::nullopt, root.path() / "a-file" / "Outbox"};
    std::ofstream(root.path() / "a-file") << "x";
    show();
    tapRow(3);
    host.advance(0.5);
    auto alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), "Failed");
    EXPECT_EQ(alert->message(), "Email is not found.");
    EXPECT_TRUE(alert->actions().empty());
    EXPECT_EQ(drawer->drawerViewBackground->alpha(), 0) << "the drawer closed";
    // An alert shown 0.3 s after the tap is due to go at 2.3 s, before this check at 2.5 s.
    host.advance(2);
    EXPECT_EQ(shownAlert(), nullptr);
}

// With no mail program the row offers to save the message; it is written only on "Save".
TEST_F(Drawer, WithoutAMailProgramTheContactRowAsksBeforeSavingTheMessage) {
    const auto outbox = root.path() / "Outbox";
    presenter->mailRoute = {std::nullopt, outbox};
    show();
    tapRow(3);
    host.advance(0.5);
    const auto offer = shownAlert();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->alertTitle(), "Write to support");
    // is_empty throws for a missing folder, so the outbox must already exist when the offer is
    // shown.
    EXPECT_TRUE(std::filesystem::is_empty(outbox)) << "nothing is written while the user decides";
    host.window().layoutIfNeeded();
    const ui::Button& save = *offer->buttonForAction(1);
    host.tap(save.convertPointTo({save.bounds().midX(), save.bounds().midY()}, nullptr));
    host.advance(0.5);
    // Holding the offer keeps its address from being reused, so a different pointer really is
    // another alert; the null check covers the moment between the two.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return shownAlert() && shownAlert() != offer; }));
    EXPECT_EQ(shownAlert()->alertTitle(), "Message saved");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outbox), {}), 1);
}

TEST_F(Drawer, TheFooterOpensTheSocialAccountOnlyWhereItsAppIsThere) {
    show();
    auto footer = drawer->tableView->tableFooterView();
    ASSERT_NE(footer, nullptr);
    host.tap(footer->convertPointTo({footer->bounds().midX(), footer->bounds().midY()}, nullptr));
    host.advance(0.5);
    auto alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "Instagram is not installed.");
}

TEST_F(Drawer, AHeldRowTurnsGrey) {
    show();
    const core::Rect2D r = drawer->tableView->rectForRow({0, 1});
    // Pressed without a release, because the grey is checked while the row is held.
    host.pointer().press(drawer->tableView->convertPointTo({r.midX(), r.midY()}, nullptr), 0);
    const auto cell = drawer->tableView->cellForRow({0, 1});
    EXPECT_EQ(cell->contentView().backgroundColor(), ui::Color::gray(176 / 255.0));
    host.pointer().release(drawer->tableView->convertPointTo({r.midX(), r.midY()}, nullptr), 0);
}

}  // namespace
