/*
 * Checks the layout, selection, presses and animations of the editor's feature and action strips,
 * using real views in a test window. Touches go in through a simulated finger, the strips report
 * to a recording delegate, and the tests compare that record with the cells that show as selected.
 * Time is a manual clock, so animations and delayed changes advance only when a test runs the run
 * loop. Because cells exist only for items on screen, tests scroll and lay out before they look a
 * cell up.
 */
#include <gtest/gtest.h>

#include "editor/AccessoriesNotifications.hpp"
#include "editor/ActionToolBarCollectionView.hpp"
#include "editor/FeatureToolBarCollectionView.hpp"
#include "editor/ToolBarCollectionFlowLayout.hpp"
#include "tests/editor/EditorTestSupport.hpp"

using namespace pellix;
using core::Point2D;
using core::Rect2D;

namespace {

// Serves as delegate for both kinds of strip and keeps reports in order, repeats included, so a
// test can tell a second report from none.
struct Presses : ActionToolBarSelectionDelegate, FeatureSelectionDelegate {
    std::vector<Tool> tools;
    std::vector<FeatureIndex> features;
    void didSelectToolItem(const ToolItem::Ptr& item) override { tools.push_back(*item->type); }
    void didSelectFeature(FeatureIndex feature) override { features.push_back(feature); }
};

// Members are built in the order declared, so the clock and the phone profile are in force before
// the window is made. Keep them first.
struct ToolBars : ::testing::Test {
    core::ScopedManualClock clock;
    test::ScopedProfile profile{ui::DeviceProfile::phone()};
    std::shared_ptr<ui::Window> window = test::makeWindow(390, 400);
    std::shared_ptr<Presses> presses = std::make_shared<Presses>();

    void tap(const ui::View& cell) { test::Finger(*window).tap(test::centreInWindow(cell)); }
    ui::CollectionViewCell& cell(ui::CollectionView& strip, int item) {
        auto found = strip.cellForItem({0, item});
        // An item that is off screen or outside the list has no cell. Throwing names the item and
        // fails the test where a null dereference would crash the whole run.
        if (!found) throw std::runtime_error("no cell for item " + std::to_string(item));
        return *found;
    }
    // Looks only at cells on screen, so a selected item that is scrolled out of sight is missing
    // from the result.
    std::vector<int> selectedCells(ui::CollectionView& strip) {
        std::vector<int> selected;
        for (const auto& c : strip.visibleCells())
            if (c->isSelected()) selected.push_back(strip.indexPathForCell(*c)->item);
        return selected;
    }
    // Lets the scrolling that a press starts come to rest, then lays out so that cells match the
    // new offset.
    void settle() {
        core::RunLoop::runFor(0.5);
        window->layoutIfNeeded();
    }
};

}  // namespace

TEST_F(ToolBars, LayoutSpreadsCentresOrSpacesTheItems) {
    struct Case {
        const char* name;
        ui::DeviceProfile device;
        int n;
        double width;
        bool centre;
        std::optional<double> delegateTotal;
        double spacing;
        ui::EdgeInsets inset;
    };
    // Five items of 60 take 300 of the 500 points; the other 200 are shared by four gaps between
    // items and two at the ends, about 33.3 each.
    const double gap = 200.0 / 6;
    // On the pad the gaps stay 10, so the group is 5 * 60 + 4 * 10 = 340 wide and (500 - 340) / 2
    // = 80 is left on each side, with (80 - 60) / 2 = 10 above and below. At a width of 360 the
    // items and six gaps of 10 fill it exactly, which counts as too many. A delegate total of 200
    // gives (500 - 200) / 6 = 50, and an empty list has a single gap of 500.
    const Case cases[] = {
        {"phone: equal gaps", ui::DeviceProfile::phone(), 5, 500, true, {}, gap, {0, gap, 0, gap}},
        {"pad: centred group", ui::DeviceProfile::pad(), 5, 500, true, {}, 10, {10, 80, 10, 80}},
        {"exactly the width does not fit", ui::DeviceProfile::phone(), 5, 360, true, {}, 10, {0, 10, 0, 10}},
        {"too many", ui::DeviceProfile::phone(), 12, 500, true, {}, 10, {0, 10, 0, 10}},
        {"centring off", ui::DeviceProfile::phone(), 5, 500, false, {}, 10, {0, 10, 0, 10}},
        {"delegate's total width", ui::DeviceProfile::phone(), 5, 500, true, 200.0, 50, {0, 50, 0, 50}},
        {"empty list", ui::DeviceProfile::phone(), 0, 500, true, {}, 500, {0, 500, 0, 500}},
    };
    struct Total : ToolBarCollectionFlowLayoutDelegate {
        double total = 0;
        double getTotalCellWidth() override { return total; }
        double getCellWidth(const ui::IndexPath&) override { return total / 5; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to precede the layout and the strip, because the same five items are spread on a
        // phone but grouped on a pad.
        test::ScopedProfile device(c.device);
        auto layout = std::make_shared<ToolBarCollectionFlowLayout>();
        layout->setScrollDirection(ui::ScrollDirection::horizontal);
        layout->considerCenterAllignment = c.centre;
        if (c.delegateTotal) {
            auto total = std::make_shared<Total>();
            total->total = *c.delegateTotal;
            layout->toolBarFlowLayoutDelegate = total;
        }
        auto strip = ActionToolBarCollectionView::create({{0, 0}, {c.width, 80}}, layout);
        strip->setArrSecondaryMenuItem(test::entries(c.n));
        window->addSubview(strip);
        window->layoutIfNeeded();
        EXPECT_NEAR(layout->minimumLineSpacing(), c.spacing, 1e-9);
        EXPECT_NEAR(strip->contentInset().left, c.inset.left, 1e-9);
        EXPECT_NEAR(strip->contentInset().right, c.inset.right, 1e-9);
        EXPECT_NEAR(strip->contentInset().top, c.inset.top, 1e-9);
        EXPECT_NEAR(strip->contentInset().bottom, c.inset.bottom, 1e-9);
        // Holds for the delegate case too: its total of 200, or 40 a cell, changes the gaps but
        // not the layout's itemSize.
        EXPECT_EQ(layout->itemSize(), (core::Size2D{60, 60}));
        EXPECT_EQ(strip->visibleCells().empty(), c.n == 0);
        if (c.n > 0) {
            // On screen the first cell starts at the left inset, each one gap after the last,
            // centred in the strip's height.
            const Rect2D first = strip->cellForItem({0, 0})->convertRectTo(strip->cellForItem({0, 0})->bounds(), nullptr);
            const Rect2D second = strip->cellForItem({0, 1})->convertRectTo(strip->cellForItem({0, 1})->bounds(), nullptr);
            EXPECT_NEAR(first.minX(), c.inset.left, 1e-9);
            EXPECT_NEAR(second.minX() - first.maxX(), c.spacing, 1e-9);
            EXPECT_NEAR(first.midY(), 40, 1e-9);
        }
        // The window is shared by all the cases, so each strip is taken out before the next one is
        // added at the same place.
        strip->removeFromSuperview();
    }
}

TEST_F(ToolBars, FeatureTabsKeepOneSelectedAndReportOnlyChanges) {
    auto layout = std::make_shared<ToolBarCollectionFlowLayout>();
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    // Six tabs of 46 take 276 of the 390 points, leaving room for the gaps, so all are on screen
    // and selectedCells can miss none.
    layout->cellItemWidth = 46;
    auto strip = FeatureToolBarCollectionView::create({{0, 0}, {390, 56}}, layout);
    strip->setArrMenuItems(ToolItem::features());
    strip->selectionDelegate = presses;
    window->addSubview(strip);
    window->layoutIfNeeded();
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{0}));
    auto& button = static_cast<ToolBarCollectionCell&>(cell(*strip, 0)).btnFeature();
    ASSERT_NE(button.image(ui::controlStateNormal), nullptr) << "the generated icons are in the bundle";
    ASSERT_NE(button.image(ui::controlStateSelected), nullptr);
    // Compares the image objects themselves: the two states must not share one, or the next check
    // could not tell which state is drawn.
    EXPECT_NE(button.image(ui::controlStateNormal), button.image(ui::controlStateSelected));
    EXPECT_EQ(button.currentImage(), button.image(ui::controlStateSelected));

    tap(cell(*strip, 2));
    tap(cell(*strip, 2));  // the selected tab: nothing
    EXPECT_EQ(presses->features, (std::vector<FeatureIndex>{FeatureIndex::Makeup}));
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{2}));

    strip->selectCell(4);  // the owner, quietly
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{4}));
    EXPECT_EQ(presses->features.size(), 1u);

    strip->selectCell(42);  // out of range: nothing shows selected, nothing breaks
    EXPECT_TRUE(selectedCells(*strip).empty());
    // A tap still works after the out-of-range selection, so the strip is not stuck without a
    // selected tab.
    tap(cell(*strip, 1));
    EXPECT_EQ(presses->features.back(), FeatureIndex::Glimora);
    strip->setArrMenuItems(ToolItem::List{});
    window->layoutIfNeeded();
    EXPECT_TRUE(strip->visibleCells().empty());
}

// Seven entries give indexes 0 to 6, and 6 is the first without a feature. The press is sent
// straight to the strip, so no window or touch is needed.
TEST(ToolBarsDeathTest, AFeaturePressBeyondTheSixFeaturesIsAProgrammingError) {
    auto layout = std::make_shared<ToolBarCollectionFlowLayout>();
    auto strip = FeatureToolBarCollectionView::create({{0, 0}, {390, 56}}, layout);
    strip->setArrMenuItems(test::entries(7));
    // The call runs in a child process, which must die with a message containing "no feature"; the
    // test process itself goes on.
    EXPECT_DEATH(strip->didPressCell(6), "no feature");
}

TEST_F(ToolBars, ActionPressesReportScrollToTheMiddleAndSelectWhenAllowed) {
    auto strip = test::actionStrip(*window, {{0, 0}, {390, 80}}, test::entries(10));
    strip->selectionDelegate = presses;
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{})) << "without selection nothing shows selected";

    // A press is reported even while selection is off; only the selected look is withheld.
    tap(cell(*strip, 3));
    EXPECT_EQ(presses->tools.size(), 1u);
    EXPECT_TRUE(selectedCells(*strip).empty());
    settle();
    // The cell is looked up again after the scroll has settled. The strip is 390 wide, so its
    // middle is at 195.
    const Rect2D pressed = cell(*strip, 3).convertRectTo(cell(*strip, 3).bounds(), nullptr);
    EXPECT_NEAR(pressed.midX(), 195, 1e-9) << "scrolled to the middle";

    strip->selectionAllowed = true;
    // Two taps on one cell add two reports to the earlier one, making three. The feature tabs
    // differ: they stay silent when the selected tab is tapped.
    tap(cell(*strip, 4));
    tap(cell(*strip, 4));
    EXPECT_EQ(presses->tools.size(), 3u) << "the selected cell is reported again";
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{4}));
    EXPECT_EQ(strip->selectedCellNo, 4);
    strip->selectCell(99);
    EXPECT_TRUE(selectedCells(*strip).empty()) << "out of range selects nothing";
}

TEST_F(ToolBars, APressHeldWhileTheListIsReplacedReportsNothing) {
    auto strip = test::actionStrip(*window, {{0, 0}, {390, 80}}, test::entries(5));
    strip->selectionDelegate = presses;
    test::Finger finger(*window);
    // The point is kept because the cell under it goes away with the old list, and the finger has
    // to lift at the same place.
    const Point2D onLast = test::centreInWindow(cell(*strip, 4));
    finger.down(onLast);
    // Replaced between down and up: the press began on index 4, but the list now ends at index 1,
    // so there is no item left to report.
    strip->setArrSecondaryMenuItem(test::entries(2));
    finger.up(onLast);
    settle();
    EXPECT_TRUE(presses->tools.empty());
    // An index outside the list is ignored here, whereas a feature strip treats a press without a
    // feature as fatal.
    strip->didPressCell(7);  // outside the list
    EXPECT_TRUE(presses->tools.empty());
}

TEST_F(ToolBars, ResetFlashesSelectedThenTheModeBeforeItReturns) {
    auto strip = test::actionStrip(*window, {{0, 0}, {390, 80}}, ToolItem::subTools(Tool::Reshape));
    strip->selectionAllowed = true;
    strip->selectCell(1);
    // Reset acts once and is not a mode, so its cell is selected only briefly and the strip then
    // goes back to cell 1, the selection before the tap.
    tap(cell(*strip, 2));  // Reset
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{2}));
    // The two waits add up to 0.9 + 0.2 = 1.1 times the delay, so the checks fall just before and
    // just after the switch back.
    core::RunLoop::runFor(ActionToolBarCollectionView::momentarySelectionSeconds * 0.9);
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{2}));
    core::RunLoop::runFor(ActionToolBarCollectionView::momentarySelectionSeconds * 0.2);
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{1}));
    EXPECT_EQ(strip->selectedCellNo, 1);

    // Already selected: nothing is scheduled.
    strip->selectCell(2);
    // With Reset itself selected beforehand there is no other mode to go back to, so it stays
    // selected.
    tap(cell(*strip, 2));
    core::RunLoop::runFor(1);
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{2}));
}

TEST_F(ToolBars, AccessoryDeleteNeverStaysAndAddPassesOnToSize) {
    auto strip = test::actionStrip(*window, {{0, 0}, {300, 80}}, ToolItem::subTools(Tool::Accessories));
    strip->selectionAllowed = true;
    strip->selectionDelegate = presses;
    strip->selectCell(2);
    // The strip is only 300 wide, so delete, the last of six items, has to be scrolled into view
    // before its cell can be found and tapped.
    strip->setContentOffset(strip->maximumContentOffset());
    window->layoutIfNeeded();
    tap(cell(*strip, 5));  // delete
    // Checked with no time run since the tap: unlike Reset, delete does not show as selected even
    // for a moment.
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{2}));
    EXPECT_EQ(strip->selectedCellNo, 2);
    // The scroll started by the press must end first, or it could overwrite the offset set by hand
    // next.
    settle();
    // Scrolled so that add only peeks in at the left edge.
    strip->setContentOffset({40, 0});
    window->layoutIfNeeded();
    // Tapped at a fixed point near the edge, because the centre of the add cell is outside the
    // window at this offset.
    test::Finger(*window).tap({5, 40});  // add
    // Add is cell 0, yet the selection lands on cell 1, the size tool next to it.
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{1}));
    settle();
    // Compared with the minimum offset and not with 0, since a left inset moves the start of the
    // content.
    EXPECT_DOUBLE_EQ(strip->contentOffset().x, strip->minimumContentOffset().x) << "back at the start";
    // Both presses reach the delegate as the tools that were tapped, although neither of them
    // stays selected.
    EXPECT_EQ(presses->tools, (std::vector<Tool>{Tool::Accessories_delete, Tool::Accessories_add}));
}

TEST_F(ToolBars, AForcedCellShowsSelectedWithoutMovingTheSelection) {
    auto strip = test::actionStrip(*window, {{0, 0}, {390, 80}}, test::entries(5));
    // The forced index is kept apart from selectedCellNo, so it shows even while selectionAllowed
    // is off.
    strip->setForceSelectedIndex(3);
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{3})) << "also without selection";
    // A new forced index replaces the old one, so cell 3 loses its selected look.
    strip->setForceSelectedIndex(4);
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{4}));
    // The strip's own selection is cell 0 from the start. It appears beside the forced cell 4 once
    // selection is allowed and the cells are made anew.
    strip->selectionAllowed = true;
    strip->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{0, 4})) << "new cells show both";
    EXPECT_EQ(strip->selectedCellNo, 0);
    strip->setForceSelectedIndex(std::nullopt);
    // Clearing removes the mark from cell 4, and 17 is beyond the five items and marks nothing, so
    // only the real selection is left.
    strip->setForceSelectedIndex(17);
    EXPECT_EQ(selectedCells(*strip), (std::vector<int>{0}));
}

TEST_F(ToolBars, AccessoryActionsAreGreyedWhileNoAccessoryIsSelected) {
    auto accessories = test::actionStrip(*window, {{0, 0}, {390, 80}}, ToolItem::subTools(Tool::Accessories));
    // These two strips hear the same notification but must not react: one holds other tools, the
    // other has no items.
    auto other = test::actionStrip(*window, {{0, 100}, {390, 80}}, test::entries(3));
    auto empty = test::actionStrip(*window, {{0, 200}, {390, 80}}, {});
    accessories->selectionDelegate = presses;
    auto post = [&](core::UserInfo info) {
        core::NotificationCenter::defaultCenter().post(kAccessoriesSelectionChangeNotification, nullptr, std::move(info));
        window->layoutIfNeeded();
    };
    struct Case {
        const char* name;
        core::UserInfo info;
        bool greyed;
    };
    // The order matters, as the cases share one strip and an ignored message keeps the state
    // before it: both ignored rows expect grey because the flag row left it so. Int, double, bool
    // and long values are understood, a string is not.
    const Case cases[] = {
        {"none selected", {{"isSelected", 0}}, true},
        {"selected", {{"isSelected", 1.0}}, false},
        {"a flag", {{"isSelected", false}}, true},
        {"no entry: ignored", {}, true},
        {"not a number: ignored", {{"isSelected", std::string("yes")}}, true},
        {"a long", {{"isSelected", 1L}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        post(c.info);
        EXPECT_EQ(accessories->disableAccesories, c.greyed);
        EXPECT_DOUBLE_EQ(cell(*accessories, 0).alpha(), 1) << "add always works";
        for (int i = 1; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(cell(*accessories, i).alpha(), c.greyed ? 0.5 : 1);
            // Dimming alone would still let touches through, so interaction has to be switched off
            // together with the opacity.
            EXPECT_EQ(cell(*accessories, i).isUserInteractionEnabled(), !c.greyed);
        }
        EXPECT_FALSE(other->disableAccesories) << "other strips ignore it";
        EXPECT_FALSE(empty->disableAccesories);
    }
    // The last case left the actions enabled, so they are greyed again before the taps.
    post({{"isSelected", 0}});
    tap(cell(*accessories, 3));
    tap(cell(*accessories, 0));
    EXPECT_EQ(presses->tools, (std::vector<Tool>{Tool::Accessories_add})) << "greyed cells take no touches";
}

TEST_F(ToolBars, AReplacedListShrinksTheOldCellsAndGrowsTheNewOnes) {
    auto strip = test::actionStrip(*window, {{0, 0}, {390, 80}}, test::entries(3));
    // Reads the presentation layer, which holds the values on show during an animation; the view's
    // own layer already has the final ones. The transform's a is the horizontal scale, 1 at full
    // size.
    auto shownScale = [](const ui::View& v) { return v.layer().presentation().transform.a; };
    auto shownAlpha = [](const ui::View& v) { return v.layer().presentation().opacity; };
    for (const auto& c : strip->visibleCells()) EXPECT_DOUBLE_EQ(shownScale(*c), 1) << "the first list just shows";
    // There is no previous count until a list has been replaced, which is why the first list
    // appears without growing in.
    EXPECT_FALSE(strip->prevCount.has_value());

    // Keeps the old cells at hand, so their shrinking and removal can be checked after the strip
    // has moved on to the new list.
    const auto old = strip->visibleCells();
    strip->setArrSecondaryMenuItem(test::entries(5));
    EXPECT_EQ(strip->prevCount, 3);
    const auto grown = strip->visibleCells();
    ASSERT_EQ(grown.size(), 5u);
    for (const auto& c : grown) {
        EXPECT_DOUBLE_EQ(shownScale(*c), 0);
        EXPECT_DOUBLE_EQ(shownAlpha(*c), 0);
    }
    for (const auto& c : old) EXPECT_DOUBLE_EQ(shownScale(*c), 1) << "old cells start shrinking from full size";
    core::RunLoop::runFor(ui::CollectionView::updateAnimationDuration / 2);
    for (const auto& c : grown) {
        EXPECT_GT(shownScale(*c), 0);
        EXPECT_LT(shownScale(*c), 1);
    }
    for (const auto& c : old) EXPECT_LT(shownScale(*c), 1);
    // Together with the half before, this is one and a half durations, safely past the end of the
    // animation.
    core::RunLoop::runFor(ui::CollectionView::updateAnimationDuration);
    for (const auto& c : grown) {
        EXPECT_DOUBLE_EQ(shownScale(*c), 1);
        EXPECT_DOUBLE_EQ(shownAlpha(*c), 1);
    }
    for (const auto& c : old) EXPECT_EQ(c->superview(), nullptr) << "old cells are gone";

    // The same items again replay the animation; an empty list takes every cell away.
    strip->reloadItems();
    // Reloading counts as replacing the list with itself, so the previous count is now 5 and the
    // cells start again from scale 0.
    EXPECT_EQ(strip->prevCount, 5);
    EXPECT_DOUBLE_EQ(shownScale(*strip->cellForItem({0, 4})), 0);
    // The list is emptied while the replayed animation is still at its start, so cells that have
    // not finished growing must go away too.
    strip->setArrSecondaryMenuItem(ToolItem::List{});
    core::RunLoop::runFor(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(strip->visibleCells().empty());
}
