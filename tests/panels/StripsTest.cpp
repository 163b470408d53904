// The two strips of a panel and the base's relay between them: tab sizes, colours and centring,
// lists replaced and reloaded, the selection's border across categories and the favourites.
#include "foundation/ZVRColor.hpp"
#include "panels/AccessoriesCategoryCell.hpp"
#include "tests/panels/PanelFixture.hpp"

namespace pellix {
namespace {

using test::PanelFixture;

// Reaches into a shown panel by index to read what its cells display. Tests that need thumbnails
// start from readyPanel, the others call showPanel themselves.
class Strips : public PanelFixture {
protected:
    // Null when the strip returns no cell for the row or a cell of another type, so tests that
    // dereference the result at once rely on the row being in sight.
    std::shared_ptr<AccessoriesCategoryItemCell> cellAt(const CataloguePanel& panel, int row) {
        return std::dynamic_pointer_cast<AccessoriesCategoryItemCell>(items(panel).cellForItem({0, row}));
    }
    std::shared_ptr<AccessoriesCategoryCell> tabAt(const CataloguePanel& panel, int index) {
        return std::dynamic_pointer_cast<AccessoriesCategoryCell>(tabs(panel).cellForItem({0, index}));
    }
    static bool bordered(const AccessoriesCategoryItemCell& cell) { return cell.contentView().layer().borderWidth() == 3.0; }
    // The panel with category 1 shown and its cells complete.
    std::shared_ptr<CataloguePanel> readyPanel(Tool tool) {
        givePortraitProject();
        auto panel = showPanel(tool);
        // EXPECT, because ASSERT returns without a value and this function has one to return. A
        // timeout marks the test as failed but still hands back the panel.
        EXPECT_TRUE(waitFor([&] { return categoryOneShown(*panel) && cellsComplete(*panel); }));
        return panel;
    }
};

TEST_F(Strips, ATabIsItsTitlesWidthPlus20Points30High) {
    const auto panel = showPanel(Tool::LightFX);
    const ui::Font font = *ui::Font::named("Quicksand-Medium", 14);
    for (const std::string title : {"Favourite", "All", "B&W", "Soft Pink", "Ombré", ""}) {
        SCOPED_TRACE(title);
        // Only the model's title changes, with no reload, so cellSize has to measure the title as
        // it is now and not a tab laid out earlier.
        panel->categories()[1]->title = title;
        // The width is rounded up before the padding is added: a title measuring 52.3 points gives
        // 53 + 20 = 73.
        EXPECT_EQ(tabs(*panel).cellSize({0, 1}), (core::Size2D{std::ceil(font.width(title)) + 20, 30}));
    }
}

TEST_F(Strips, TabsThatFitAreCentred20PointsApartOthersScrollFromTheEdge) {
    struct Case {
        Tool tool;
        bool fit;
    };
    // LightFX has two tabs, Favourite and All, which leave room to spare; Filters has seven, which
    // overflow the strip.
    for (const Case c : {Case{Tool::LightFX, true}, Case{Tool::Filters, false}}) {
        SCOPED_TRACE(test::name(c.tool));
        const auto panel = showPanel(c.tool);
        settle();
        const auto first = tabAt(*panel, 0), second = tabAt(*panel, 1);
        ASSERT_TRUE(first && second);
        const core::Rect2D a = first->frame(), b = second->frame();
        EXPECT_DOUBLE_EQ(b.minX() - a.maxX(), 20);
        const double contentWidth = tabs(*panel).contentSize().width;
        if (c.fit) {
            const auto last = tabAt(*panel, static_cast<int>(panel->categories().size()) - 1);
            // Both margins are distances from the visible edges, not content positions: with the
            // first tab at 0 and an offset of -100, the left one is 0 - (-100) = 100.
            const double left = a.minX() - tabs(*panel).contentOffset().x;
            const double right = tabs(*panel).bounds().maxX() - last->frame().maxX();
            EXPECT_NEAR(left, right, 0.5) << "centred";
            EXPECT_GT(left, 20);
        } else {
            // The 40 is twice the left inset checked below, so on a strip 400 points wide any
            // content over 360 counts as too wide to fit.
            EXPECT_GT(contentWidth + 40, tabs(*panel).bounds().width()) << "wider than the strip: it scrolls";
            EXPECT_DOUBLE_EQ(a.minX(), 0);
            EXPECT_DOUBLE_EQ(tabs(*panel).contentInset().left, 20);
        }
        // showPanel puts each panel at the same place in the same window, so this one has to go
        // before the next case is laid out.
        panel->removeFromSuperview();
    }
}

TEST_F(Strips, TheSelectedTabIsDarkWithAWhiteTitleAndStaysSoAcrossReloads) {
    const auto panel = readyPanel(Tool::Filters);
    const auto check = [&](int index, bool selected) {
        const auto tab = tabAt(*panel, index);
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->contentView().backgroundColor(), ZVRColor::colorWithHexaValue(selected ? "4C4C4C" : "F7F7F7", 1));
        EXPECT_EQ(tab->title()->textColor(), selected ? ui::Color::white() : ui::Color::gray(1.0 / 3));
        EXPECT_EQ(tab->contentView().layer().cornerRadius(), 4.0);
    };
    check(1, true);
    check(0, false);
    check(2, false);
    const double offset = tabs(*panel).contentOffset().x;
    panel->reloadPanel();
    settle();
    check(1, true);
    check(2, false);
    EXPECT_EQ(tabs(*panel).contentOffset().x, offset) << "a reload does not scroll the tabs";
    EXPECT_TRUE(panel->categories()[1]->isSelected);
}

TEST_F(Strips, ANewCategoryReplacesTheItemsAndGoesBackToTheFirstAnEmptyOneClearsThem) {
    const auto panel = readyPanel(Tool::Filters);
    // Scrolling away first gives the return to the start something to undo; without it the offset
    // check below could pass although nothing scrolled back.
    items(*panel).setContentOffset({300, 0});
    settle();
    tapCategory(*panel, 2);
    settle();
    EXPECT_EQ(items(*panel).models(), panel->categories()[2]->categoryItems);
    EXPECT_EQ(items(*panel).prevCount, std::optional<int>(15));
    EXPECT_EQ(items(*panel).contentOffset().x, items(*panel).minimumContentOffset().x) << "back to the first item";
    tapCategory(*panel, 0);  // no favourites yet
    settle();
    EXPECT_TRUE(items(*panel).models()->empty());
    EXPECT_TRUE(cells(*panel).empty());
    // A category without an item list leaves the strip empty; another fills it again.
    panel->categories()[3]->categoryItems.reset();
    tapCategory(*panel, 3);
    settle();
    // The missing list reaches the strip as null, where the favourites gave it a list with no
    // items; both states have to show no cells.
    EXPECT_FALSE(items(*panel).models());
    EXPECT_TRUE(cells(*panel).empty());
    tapCategory(*panel, 4);
    settle();
    // Tab 4 is Vintage, counting Favourite as 0, and its catalogue holds 11 filters.
    EXPECT_EQ(items(*panel).models()->size(), 11u);
}

TEST_F(Strips, TheBorderFollowsTheChoiceAcrossCategoriesAndTheFavourites) {
    const auto panel = readyPanel(Tool::LightFX);
    tapItem(*panel, 1);
    settle();
    EXPECT_TRUE(bordered(*cellAt(*panel, 1)));
    EXPECT_FALSE(bordered(*cellAt(*panel, 0)));
    // toggleFavourite takes no item and works on the one chosen last, so each tap comes before its
    // toggle. Nothing settles between the tap on item 3 and the second toggle, so the choice has
    // to take effect within the tap itself.
    panel->toggleFavourite();
    tapItem(*panel, 3);
    panel->toggleFavourite();
    settle();
    EXPECT_FALSE(bordered(*cellAt(*panel, 1)));
    EXPECT_TRUE(bordered(*cellAt(*panel, 3)));

    // In the favourites the same items keep their marks; a choice there refreshes every cell.
    tapCategory(*panel, 0);
    settle();
    // The favourites hold items 1 and 3 in that order, so cell 0 here is item 1 and cell 1 is item
    // 3, the one still chosen.
    ASSERT_EQ(cells(*panel).size(), 2u);
    EXPECT_FALSE(bordered(*cellAt(*panel, 0)));
    EXPECT_TRUE(bordered(*cellAt(*panel, 1)));
    tapItem(*panel, 0);
    settle();
    EXPECT_TRUE(bordered(*cellAt(*panel, 0)));
    EXPECT_FALSE(bordered(*cellAt(*panel, 1)));
    // Three choices so far: item 1, item 3, then item 1 again through the favourites. The record
    // is compared by address, so an equal copy would not pass.
    ASSERT_EQ(owner->chosen.size(), 3u);
    EXPECT_EQ(owner->lastRecord(), test::recordOf(*(*panel->categories()[1]->categoryItems)[1])) << "its own category's record";

    // Back in its own category the chosen item shows its border again.
    tapCategory(*panel, 1);
    settle();
    EXPECT_TRUE(bordered(*cellAt(*panel, 1)));
    EXPECT_FALSE(bordered(*cellAt(*panel, 3)));
    render(*panel, "panel_lightfx_chosen.png");
}

TEST_F(Strips, AfterClearingTheChosenItemShowsNoBorderAndATapChoosesItAgain) {
    const auto panel = readyPanel(Tool::Eye);
    tapItem(*panel, 1);
    settle();
    ASSERT_EQ(owner->chosen.size(), 1u);
    const auto chosen = (*items(*panel).models())[1];
    panel->clearSelection();
    settle();
    EXPECT_FALSE(static_cast<EyePanelView&>(*panel).activeEye());
    EXPECT_FALSE(chosen->isSelected);
    EXPECT_FALSE(bordered(*cellAt(*panel, 1)));
    // The kept item must not make the next tap count as a repeat, or a cleared item could not be
    // chosen again.
    EXPECT_EQ(items(*panel).selectedCategoryItem, chosen) << "the strip keeps the item";
    const auto eventsBefore = events().size();
    tapItem(*panel, 1);
    settle();
    EXPECT_EQ(owner->chosen.size(), 2u);
    EXPECT_EQ(events().size(), eventsBefore + 1);
    EXPECT_TRUE(bordered(*cellAt(*panel, 1)));
}

TEST_F(Strips, AFirstListIsShownAtOnceALaterOneGrowsItsCellsIn) {
    const auto panel = readyPanel(Tool::Filters);
    EXPECT_FALSE(cells(*panel).empty());
    // The presentation layer gives the opacity on screen at this moment, which during an animation
    // differs from the value it is heading for.
    for (const auto& cell : cells(*panel)) EXPECT_EQ(cell->layer().presentation().opacity, 1.0);
    tapCategory(*panel, 2);
    core::RunLoop::runUntilIdle();  // the clock stands still: the animation has just begun
    window->layoutIfNeeded();
    const auto growing = cells(*panel);
    ASSERT_FALSE(growing.empty());
    EXPECT_LT(growing[0]->layer().presentation().opacity, 1.0);
    settle();
    EXPECT_EQ(cells(*panel)[0]->layer().presentation().opacity, 1.0);
}

// Both strips slide sideways under the finger, springing back past their ends, and show no bar
// while they move.
TEST_F(Strips, NeitherStripShowsAScrollBarWhileTheFingerMovesIt) {
    const auto panel = readyPanel(Tool::Filters);
    for (ui::CollectionView* strip : std::initializer_list<ui::CollectionView*>{&tabs(*panel), &items(*panel)}) {
        EXPECT_TRUE(strip->alwaysBounceHorizontal);
        EXPECT_FALSE(strip->alwaysBounceVertical);
        const core::Point2D centre = test::centreInWindow(*strip);
        ui::test::Finger finger(*window);
        finger.down(centre);
        // Four steps of 20 points carry the finger 80 points to the left, and the checks follow
        // while it is still down, since a bar would show during the movement.
        for (int step = 1; step <= 4; ++step) finger.move({centre.x - 20.0 * step, centre.y});
        EXPECT_GT(strip->contentOffset().x, 0) << "the finger moved it";
        EXPECT_EQ(strip->scrollIndicator(0), nullptr);
        EXPECT_EQ(strip->scrollIndicator(1), nullptr);
        // Lifted where the last move ended, so the release adds no movement of its own.
        finger.up({centre.x - 80, centre.y});
        settle();
    }
}

}  // namespace
}  // namespace pellix
