// The five panels in their slots of the menu bar, driven by taps as a user drives them: opening a
// tool shows its panel, a tapped item reaches the editor (a stand-in) with its record, the menu's
// favourite button marks it and leaving the tool clears the choice.
#include "editor/ExtendedMenuBar.hpp"
#include "tests/panels/PanelFixture.hpp"

namespace pellix {
namespace {

using test::PanelFixture;

// Puts a real menu bar with the catalogue's panels into a window and records what reaches the
// editor's side. The members initialise in the order written, so log has to stand before screen,
// which is built from it.
class MenuPanels : public PanelFixture {
protected:
    // Virtual so that a derived fixture can pick another device. SetUp calls it after construction
    // is complete, when the override is in effect.
    virtual ui::DeviceProfile device() const { return ui::DeviceProfile::phone(); }
    std::unique_ptr<test::ScopedProfile> profile;
    std::shared_ptr<test::CallLog> log = std::make_shared<test::CallLog>();
    std::shared_ptr<test::RecordingScreen> screen = std::make_shared<test::RecordingScreen>(log);
    std::shared_ptr<MenuBar> menu;

    void SetUp() override {
        PanelFixture::SetUp();
        // The profile is in place before the window and the menu are made, so both are built under
        // the chosen device.
        profile = std::make_unique<test::ScopedProfile>(device());
        const core::Size2D size = device().screenSize;
        window = test::makeWindow(size.width, size.height);
        givePortraitProject();
        menu = MenuBar::loadFromNib({{0, 0}, {size.width, 0}}, cataloguePanelMaker(services()));
        // The bar is loaded with a height of 0 and then placed by the height it reports, which
        // puts its lower edge exactly on the bottom of the screen.
        menu->setFrame({{0, size.height - menu->bounds().height()}, menu->bounds().size});
        menu->menuBarDelegate = screen;
        // 80 wide and starting 90 from the right edge, the slider bar keeps a margin of 10.
        auto sliderBar = ExtendedMenuBar::loadFromNib({{size.width - 90, 80}, {80, 300}});
        window->addSubview(sliderBar);
        menu->setExtendedMenubar(sliderBar);
        window->addSubview(menu);
        settle();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the menu is released before the base fixture is
        // torn down, and the device profile goes last.
        menu.reset();
        PanelFixture::TearDown();
        profile.reset();
    }

    // Opens the tool as a user does: its feature's tab, then the tool in the feature's strip.
    void open(Tool tool) {
        // Filters are reached by their feature tab alone, with no second tap in a tool strip.
        if (tool == Tool::Filters) {
            tap(*menu->featureCollection().cellForItem({0, FeatureIndex(FeatureIndex::Filters).rawValue()}));
            settle();
            return;
        }
        const bool adjust = tool == Tool::LightFX;
        // LightFX sits under the Adjust feature; every other tool that gets here is looked for
        // under Makeup.
        tap(*menu->featureCollection().cellForItem({0, FeatureIndex(adjust ? FeatureIndex::Adjust : FeatureIndex::Makeup).rawValue()}));
        settle();
        ActionToolBarCollectionView& strip = adjust ? *menu->adjustToolCollection() : *menu->makeupToolCollection();
        const auto& entries = *strip.arrSecondaryMenuItem();
        // The tool is found by its type, not by a fixed position, so reordering the strip does not
        // break the tests. An entry without a type never equals the wanted tool.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i]->type == std::optional<Tool>(tool)) tap(*strip.cellForItem({0, static_cast<int>(i)}));
        settle();
    }
};

// Runs the same journey once for each tool given by the instantiation below.
class EveryMenuPanel : public MenuPanels, public ::testing::WithParamInterface<Tool::Case> {};

TEST_P(EveryMenuPanel, ATappedItemReachesTheEditorIsMarkedFavouriteAndClearedOnLeaving) {
    const Tool tool = GetParam();
    const auto panel = std::dynamic_pointer_cast<CataloguePanel>(menu->panel(tool));
    ASSERT_TRUE(panel) << "the menu holds the catalogue's own panel";
    // The panel reports to the menu, not to the screen, so a choice recorded by the screen must
    // have passed through the menu.
    EXPECT_EQ(panel->accessoriesPanelDelegate.lock(), std::static_pointer_cast<AccesoriesPanelDelegate>(menu));
    open(tool);
    EXPECT_FALSE(panel->isHidden());
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel) && cellsComplete(*panel); }));
    render(*menu, "menu_with_panel_" + test::name(tool) + ".png");

    // Drops what opening the tool logged, so the last entry read below comes from the tap.
    log->clear();
    const auto item = (*items(*panel).models())[1];
    tapItem(*panel, 1);
    settle();
    // The last branch stands for every tool not named before it, so a further tool needs its own
    // branch or it is expected to log as hair.
    const std::string kind = tool == Tool::Filters ? "filter" : tool == Tool::LightFX ? "lightFX"
                           : tool == Tool::Eye     ? "eyelash"
                           : tool == Tool::Lip     ? "lip"
                                                   : "hair";
    ASSERT_FALSE(log->empty());
    EXPECT_EQ(log->back(), kind + " chosen");
    EXPECT_EQ(screen->records.back(), test::recordOf(*item)) << "the item's own record";
    EXPECT_EQ(menu->activeTool(), tool);
    EXPECT_FALSE(menu->btnFavourite().isHidden());
    EXPECT_FALSE(menu->btnFavourite().isSelected());

    tap(menu->btnFavourite());
    settle();
    EXPECT_TRUE(menu->btnFavourite().isSelected());
    // Category 0 collects the favourites. It must hold exactly this one entry, and it is the same
    // item object, not a copy.
    ASSERT_EQ(panel->categories()[0]->categoryItems->size(), 1u);
    EXPECT_EQ((*panel->categories()[0]->categoryItems)[0], item);

    tap(menu->btnCancel());
    settle();
    EXPECT_FALSE(item->isSelected) << "leaving the tool clears the choice";

    open(tool);
    ASSERT_TRUE(waitFor([&] { return cellsComplete(*panel); }));
    log->clear();
    // Index 1 is the earlier item only if the panel still shows its former category; the
    // favourites now hold a single entry and have no index 1.
    tapItem(*panel, 1);
    settle();
    ASSERT_FALSE(log->empty());
    EXPECT_EQ(log->back(), kind + " chosen") << "the same item again, at once";
    EXPECT_TRUE(menu->btnFavourite().isSelected()) << "shown as a favourite";
}

// The name generator labels each instance by its tool, so a failure names the panel instead of a
// number.
INSTANTIATE_TEST_SUITE_P(EveryPanel, EveryMenuPanel,
                         test::everyPanel,
                         [](const auto& info) { return test::testName(info.param); });

// Repeats the menu set-up on a pad by overriding the device alone.
class MenuPanelsOnAPad : public MenuPanels {
protected:
    ui::DeviceProfile device() const override { return ui::DeviceProfile::pad(); }
};

TEST_F(MenuPanelsOnAPad, TheItemsKeepTheirSizeMidwayUnderTheTabs) {
    const auto panel = std::dynamic_pointer_cast<CataloguePanel>(menu->panel(Tool::Hair));
    open(Tool::Hair);
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel) && cellsComplete(*panel); }));
    const core::Rect2D strip = items(*panel).frame();
    EXPECT_EQ(strip.height(), AccessoryCategoryItemView::itemSide);
    // The gap between the tabs and the items must equal the gap between the items and the panel's
    // lower edge. The comparison allows for the rounding that halving the free height can bring.
    EXPECT_DOUBLE_EQ(strip.minY() - CataloguePanel::categoryStripHeight, panel->bounds().height() - strip.maxY());
    EXPECT_EQ(cells(*panel)[0]->bounds().size, (core::Size2D{64, 64}));
    render(*menu, "menu_with_panel_Hair_pad.png");
}

}  // namespace
}  // namespace pellix
