// The tab tool bar: tabs centred or scrolling, the selector following the chosen tab, which
// selections tell the delegate, and the look of its variants.
#include <gtest/gtest.h>

#include "editor/ZVRTabToolbar.hpp"
#include "platform/ui/Compositor.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;

namespace {

// Records the index of each press in order, so an unchanged list proves that a change of selection
// was silent.
struct TabPresses : ZVRTabToolbarDelegate {
    std::vector<int> tabs;
    void tabToolPressed(int index) override { tabs.push_back(index); }
};

// The bar, its window and the recorder share one clock, which the tests move on through settle().
struct TabBar : ::testing::Test {
    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window = test::makeWindow(390, 200);
    std::shared_ptr<TabPresses> presses = std::make_shared<TabPresses>();

    // A bar sized as its owner sizes it, in the window, with the delegate set.
    template <class Bar = BriselTabToolbar>
    std::shared_ptr<Bar> bar(std::vector<std::string> titles, double width = 390) {
        // Sizing rebuilds the tabs and leaves none chosen, so it comes before any selection a test
        // makes. The frame set next changes the position and keeps the size that updateToolBarSize
        // produced.
        auto made = ZVRTabToolbar::initWithToolInfo<Bar>(std::move(titles));
        made->updateToolBarSize(width, 44);
        made->setFrame({{0, 50}, made->frame().size});
        // Set after the bar is made, because making it presses the first tab; the recorder thus
        // begins empty.
        made->setCustomDelegate(presses);
        window->addSubview(made);
        settle();
        return made;
    }
    // A second is enough for the scrolling and the selector to arrive, and the layout pass
    // afterwards places what they moved.
    void settle() {
        core::RunLoop::runFor(1);
        window->layoutIfNeeded();
    }
    // Titles long enough that eight of them no longer fit across 390 points, which brings out the
    // scrolling layout.
    static std::vector<std::string> many(int n) {
        std::vector<std::string> titles;
        for (int i = 0; i < n; ++i) titles.push_back("Pack number " + std::to_string(i));
        return titles;
    }
};

TEST_F(TabBar, NarrowTabsAreCentredAsAGroupAndWideOnesScrollToTheLastTabPlusASpace) {
    auto narrow = bar({"Hats", "Glasses", "Crowns"});
    const auto tabs = narrow->tabs();
    ASSERT_EQ(tabs.size(), 3u);
    const double space = narrow->getSpaceBetweenTools();
    // What remains on each side once the outer space next to the end tabs is taken off. Equal
    // remainders mean the row is centred, and the check for more than 0 shows there was room to
    // spare.
    const double left = tabs.front()->frame().minX() - space, right = 390 - tabs.back()->frame().maxX() - space;
    EXPECT_NEAR(left, right, 1e-9) << "the row with its outer spaces sits in the middle";
    EXPECT_GT(left, 0);
    for (std::size_t i = 1; i < tabs.size(); ++i) EXPECT_NEAR(tabs[i]->frame().minX() - tabs[i - 1]->frame().maxX(), space, 1e-9);
    for (const ui::Button* tab : tabs) {
        EXPECT_EQ(tab->frame().height(), 42);
        EXPECT_NEAR(tab->frame().width(), tab->sizeThatFits({}).width + 10, 1e-9) << "fitted to its title and 10 more";
    }
    // The content is exactly as wide as the bar, so a row that fits has nothing to scroll.
    EXPECT_EQ(narrow->scView->contentSize().width, 390);

    auto wide = bar(many(8));
    const auto wideTabs = wide->tabs();
    // A row that is too wide is not centred: it starts one space from the left edge and its
    // content ends one space after the last tab.
    EXPECT_EQ(wideTabs.front()->frame().minX(), wide->getSpaceBetweenTools());
    EXPECT_EQ(wide->scView->contentSize().width, wideTabs.back()->frame().maxX() + wide->getSpaceBetweenTools());
}

TEST_F(TabBar, AChosenTabIsScrolledTowardsTheMiddleWithTheSelectorOnePointBelowIt) {
    auto tabsBar = bar(many(12));
    // Here w is the visible width and c the content width, so c - w is the furthest the strip can
    // scroll.
    const double w = tabsBar->scView->frame().width(), c = tabsBar->scView->contentSize().width;
    struct Case {
        int tab;
        const char* where;
    };
    for (const Case& k : {Case{1, "near the start"}, Case{11, "near the end"}, Case{6, "in the middle"}}) {
        ui::Button& tab = *tabsBar->tab(k.tab);
        tabsBar->changeSelectionToDefaultTool(k.tab);
        settle();
        // The tab's centre is brought to the middle unless an end of the strip is reached first.
        // With w at 390, a centre at 500 asks for 500 - 195 = 305, a centre at 100 would ask for
        // -95 and gets 0, and one near the end is held at c - w.
        const double expected = std::clamp(tab.center().x - w / 2, 0.0, c - w);
        EXPECT_NEAR(tabsBar->scView->contentOffset().x, expected, 1e-9) << k.where;
        EXPECT_EQ(tabsBar->viewSelector->center(), (core::Point2D{tab.center().x, tab.center().y + 1})) << k.where;
        EXPECT_EQ(tabsBar->viewSelector->frame().width(), tab.frame().width() + 10);
        EXPECT_FALSE(tabsBar->viewSelector->isHidden());
        EXPECT_TRUE(tab.isSelected());
        EXPECT_EQ(tabsBar->currentToolIndex, k.tab);
    }
    EXPECT_EQ(tabsBar->scView->contentOffset().x, std::clamp(tabsBar->tab(6)->center().x - w / 2, 0.0, c - w));
    EXPECT_TRUE(presses->tabs.empty()) << "moving the selection in code tells nobody";
}

TEST_F(TabBar, PressingInCodeOrByAFingerTellsTheDelegate) {
    auto tabsBar = bar({"Hats", "Glasses", "Crowns"});
    // Unlike changeSelectionToDefaultTool, this counts as a press and reaches the delegate. There
    // is no settle() before the next checks, so the selector must already be in place.
    tabsBar->selectDefaultTool(2);
    EXPECT_EQ(presses->tabs, std::vector<int>{2});
    EXPECT_EQ(tabsBar->viewSelector->center().x, tabsBar->tab(2)->center().x) << "without animation: there at once";
    // Three tabs have indices 0 to 2, so 7 is past the end and -1 before the start. Both calls
    // must leave the selection, the index and the recorded presses alone.
    tabsBar->selectDefaultTool(7);
    tabsBar->changeSelectionToDefaultTool(-1);
    EXPECT_EQ(presses->tabs, std::vector<int>{2}) << "tags without a tab do nothing";
    EXPECT_EQ(tabsBar->currentToolIndex, 2);

    test::Finger(*window).tap(test::centreInWindow(*tabsBar->tab(0)));
    settle();
    EXPECT_EQ(presses->tabs, (std::vector<int>{2, 0}));
    EXPECT_TRUE(tabsBar->tab(0)->isSelected());
    EXPECT_FALSE(tabsBar->tab(2)->isSelected());
}

// Uses a bar straight from its factory, without the helper, to see the state before and after the
// first resize.
TEST_F(TabBar, ResizingRebuildsTheTabsWithNoneChosenAndAnEmptyListHasNoTab) {
    auto made = ZVRTabToolbar::initWithToolInfo<BriselTabToolbar>({"Hats", "Glasses"});
    EXPECT_EQ(made->frame(), (core::Rect2D{{0, 100}, {320, 44}}));
    EXPECT_TRUE(made->tab(0)->isSelected()) << "made with the first tab pressed";
    made->updateToolBarSize(390, 44);
    // The tabs are fetched again after the resize, because the buttons from before it have been
    // replaced.
    for (const ui::Button* tab : made->tabs()) EXPECT_FALSE(tab->isSelected());
    EXPECT_TRUE(made->viewSelector->isHidden());

    auto empty = bar(std::vector<std::string>{});
    EXPECT_TRUE(empty->tabs().empty());
    EXPECT_TRUE(empty->viewSelector->isHidden());
    // With no tabs the content takes the frame's own size, so an empty bar cannot be scrolled.
    EXPECT_EQ(empty->scView->contentSize(), empty->scView->frame().size);
}

TEST_F(TabBar, EachVariantShowsItsOwnColours) {
    auto root = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {390, 132}});
    root->setBackgroundColor(ui::Color::gray(0.85));
    window->addSubview(root);
    const std::vector<std::string> titles{"Hats", "Glasses", "Crowns", "Masks"};
    std::vector<std::shared_ptr<ZVRTabToolbar>> bars{ZVRTabToolbar::initWithToolInfo<ZVRTabToolbar>(titles),
                                                     ZVRTabToolbar::initWithToolInfo<BriselTabToolbar>(titles),
                                                     ZVRTabToolbar::initWithToolInfo<LurnTabToolBar>(titles)};
    // The bars are stacked 44 points apart and together fill the root's height of 132. Each is
    // resized before its tab is selected, since resizing afterwards would drop the selection.
    for (std::size_t i = 0; i < bars.size(); ++i) {
        bars[i]->updateToolBarSize(390, 44);
        bars[i]->setFrame({{0, 44.0 * i}, {390, 44}});
        bars[i]->selectDefaultTool(1);
        root->addSubview(bars[i]);
    }
    settle();
    for (const auto& b : bars) {
        // The expected colours come from each bar's own getters, so the check is that the tabs and
        // selector really use them, not that they have particular values.
        EXPECT_EQ(b->tab(1)->currentTitleColor(), b->getToolTitleColorForSelectedState());
        EXPECT_EQ(b->tab(0)->currentTitleColor(), b->getToolTitleColorForNormalState());
        EXPECT_EQ(b->viewSelector->backgroundColor(), b->getSelectorBackgroundColor());
    }
    auto picture = ui::Compositor::render(*root, 2);
    ASSERT_TRUE(picture);
    // The first bar's black background.
    const std::uint8_t* corner = picture->row(2) + 2 * 4;
    // At scale 2 the pixel in row 2, column 2 is the point (1, 1), with 4 bytes to a pixel. The
    // bytes are unsigned, so a sum of 0 means all three are 0; the light grey root showing through
    // would fail this.
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
    (void)img::Image::make(std::move(*picture), 2)->writePNG(test::outputPath("editor_tab_toolbars.png"));
}

}  // namespace
