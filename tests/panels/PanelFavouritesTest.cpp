// Favourites of every panel: the favourite button of the menu marks and unmarks the chosen item,
// the favourites category (panel and catalogue) follows at once, and the marks are stored so the
// next run lists them first.
#include <fstream>

#include "platform/core/UserDefaults.hpp"
#include "tests/panels/PanelFixture.hpp"

namespace pellix {
namespace {

using test::PanelFixture;

// Where a record's favourite mark is stored: the store's file and the key.
struct StoredMark {
    std::filesystem::path file;
    std::string key;
};

StoredMark storedMark(const AccessoryCategoryItemModel& item) {
    const auto makeupSuite = core::UserDefaults::suite("MakeupUserDefault").file();
    const auto standard = core::UserDefaults::standard().file();
    if (item.lipRecolorModel) return {makeupSuite, item.lipRecolorModel->favoriteKey() + "Favourite"};
    if (item.hairRecolorModel) return {makeupSuite, item.hairRecolorModel->favoriteKey() + "Favourite"};
    if (item.eyeLashModel) return {makeupSuite, item.eyeLashModel->favoriteKey() + "Favourite"};
    if (item.filter) return {standard, item.filter->strCategoryName + item.filter->lookupImageName};
    return {standard, item.lightFX->overLayImageName};
}

bool storedOnDisk(const StoredMark& mark) {
    std::ifstream in(mark.file);
    if (!in) return false;
    const auto values = nlohmann::json::parse(in, nullptr, false);
    return values.is_object() && values.value(mark.key, false);
}

class PanelFavourites : public PanelFixture, public ::testing::WithParamInterface<Tool::Case> {};

TEST_P(PanelFavourites, MarkedAndUnmarkedInBothListsAndKeptForTheNextRun) {
    const Tool tool = GetParam();
    givePortraitProject();
    auto panel = showPanel(tool);
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel) && cellsComplete(*panel); }));

    panel->toggleFavourite();  // nothing chosen yet
    EXPECT_TRUE(panel->categories()[0]->categoryItems->empty());

    const auto item = (*items(*panel).models())[2];
    tapItem(*panel, 2);
    settle();
    ASSERT_EQ(owner->chosen.size(), 1u);
    EXPECT_FALSE(owner->chosen.back().second.isFavorite);
    const StoredMark mark = storedMark(*item);

    panel->toggleFavourite();
    const auto& favourites = *panel->categories()[0]->categoryItems;
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites[0], item) << "the very item of its own category";
    EXPECT_TRUE(storedOnDisk(mark)) << mark.key;

    // Shown in the favourites category, unmarking takes it off the strip at once.
    tapCategory(*panel, 0);
    settle();
    EXPECT_EQ(items(*panel).models(), panel->categories()[0]->categoryItems);
    panel->toggleFavourite();
    EXPECT_TRUE(panel->categories()[0]->categoryItems->empty());
    EXPECT_TRUE(items(*panel).models()->empty());
    EXPECT_FALSE(storedOnDisk(mark));
    panel->toggleFavourite();
    ASSERT_EQ(items(*panel).models()->size(), 1u);
    settle();
    const auto favouriteCell = std::dynamic_pointer_cast<AccessoriesCategoryItemCell>(items(*panel).cellForItem({0, 0}));
    ASSERT_TRUE(favouriteCell);
    EXPECT_EQ(favouriteCell->model(), item);
    render(*panel, "panel_favourites_" + test::name(tool) + ".png");

    // The next run: a new catalogue read from what is stored lists the mark first.
    const std::string key = mark.key;
    panel->removeFromSuperview();
    panel.reset();
    startRun();
    givePortraitProject();
    panel = showPanel(tool);
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel); }));
    const auto& again = *panel->categories()[0]->categoryItems;
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(storedMark(*again[0]).key, key);
    EXPECT_TRUE(again[0]->isFavourite);
    EXPECT_EQ(again[0], (*panel->categories()[*again[0]->categoryNo]->categoryItems)[*again[0]->filterNo]);
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, PanelFavourites,
                         test::everyPanel,
                         [](const auto& info) { return test::testName(info.param); });

}  // namespace
}  // namespace pellix
