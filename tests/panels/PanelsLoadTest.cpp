// Each catalogue panel, over the generated content served by a local HTTP server and read from
// its file:// default: categories with the favourites first, category 1 selected, thumbnails once
// their downloads are in, and a tapped item's record handed to the owner with the item event.
#include "tests/panels/PanelFixture.hpp"

namespace pellix {
namespace {

using test::PanelFixture;

// The titles of a catalogue's categories, favourites first, as the panel should show them.
std::vector<std::string> expectedTitles(Tool tool) {
    std::vector<std::string> titles{"Favourite"};
    if (tool == Tool::Filters) {
        for (const char* name : {"Basic", "DuoTone", "B&W", "Vintage", "Western", "Summer"}) titles.push_back(name);
    } else if (tool == Tool::LightFX) {
        titles.push_back("All");
    } else {
        const char* kind = tool == Tool::Lip ? "lip" : tool == Tool::Hair ? "hair" : "eye";
        for (const auto& [name, value] : test::generatedDocument().at("Makeup").at(kind).items()) titles.push_back(name);
    }
    return titles;
}

class PanelsLoad : public PanelFixture, public ::testing::WithParamInterface<std::tuple<Tool::Case, bool>> {};

TEST_P(PanelsLoad, FavouritesFirstCategoryOneThumbnailsAndTheTappedRecordGoesToTheOwner) {
    const Tool tool = std::get<0>(GetParam());
    const bool fromFiles = std::get<1>(GetParam());
    if (fromFiles) useFileDefault();
    givePortraitProject();
    const auto panel = showPanel(tool);
    EXPECT_EQ(panel->accessoryType, std::optional<Tool>(tool));
    EXPECT_EQ(tabs(*panel).type, std::optional<Tool>(tool));
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel); }));

    std::vector<std::string> titles;
    for (const auto& category : panel->categories()) titles.push_back(category->title.value_or("?"));
    EXPECT_EQ(titles, expectedTitles(tool));
    EXPECT_EQ(panel->categories()[0]->categoryType, CategoryType::Favourite);
    EXPECT_TRUE(panel->categories()[0]->categoryItems->empty()) << "no favourites stored yet";
    EXPECT_EQ(items(*panel).models(), panel->categories()[1]->categoryItems);
    EXPECT_EQ(events(), (std::vector<nlohmann::json>{clicked(test::panelButtons(tool) + "-" + titles[1]),
                                                     clicked(test::panelButtons(tool) + " category change")}));

    ASSERT_TRUE(waitFor([&] { return cellsComplete(*panel); })) << "the thumbnails of the cells in sight";
    render(*panel, "panel_" + test::name(tool) + (fromFiles ? "_files" : "_http") + ".png");

    const int row = 1;
    const auto item = (*items(*panel).models())[row];
    tapItem(*panel, row);
    settle();
    ASSERT_EQ(owner->chosen.size(), 1u);
    EXPECT_EQ(owner->chosen[0].first, tool);
    EXPECT_EQ(owner->lastRecord(), test::recordOf(*item)) << "the record the item stands for";
    EXPECT_FALSE(owner->chosen[0].second.tunes.empty());
    EXPECT_TRUE(item->isSelected);
    EXPECT_EQ(items(*panel).selectedCategoryItem, item);
    EXPECT_EQ(events().back(), clicked(test::panelButtons(tool) + " change"));
    const auto cell = std::dynamic_pointer_cast<AccessoriesCategoryItemCell>(items(*panel).cellForItem({0, row}));
    EXPECT_EQ(cell->contentView().layer().borderWidth(), 3.0);

    // A second tap on the chosen item changes nothing.
    tapItem(*panel, row);
    settle();
    EXPECT_EQ(owner->chosen.size(), 1u);
}

// The makeup catalogues are delivered to every panel that asks, over the same records. While a
// panel is up, a change of the network leaves a record's tunes, and the values the user gave them,
// as they were; the panel of the next editor starts every record at its first values again.
class MakeupCatalogueDelivery : public PanelFixture, public ::testing::WithParamInterface<Tool::Case> {};

TEST_P(MakeupCatalogueDelivery, ANetworkChangeKeepsTheUsersValuesAndTheNextEditorsPanelStartsAfresh) {
    const Tool tool = GetParam();
    givePortraitProject();
    const auto panel = showPanel(tool);
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel) && cellsComplete(*panel); }));
    clickItem(*panel, 1);
    settle();
    ASSERT_EQ(owner->chosen.size(), 1u);
    const auto& record = owner->chosen[0].second.record;
    const auto tunesNow = [&] { return std::visit([](const auto& r) { return PanelRecord::of(r).tunes; }, record); };
    const TuneList tunes = owner->chosen[0].second.tunes;
    ASSERT_FALSE(tunes.empty());
    std::vector<std::pair<float, float>> first;
    for (const auto& tune : tunes) first.emplace_back(tune->value, tune->sliderValue);
    for (std::size_t i = 0; i < tunes.size(); ++i) {
        tunes[i]->sliderValue = 23.0f + float(i);
        tunes[i]->convertValue();
    }

    setOnline(false);
    setOnline(true);
    EXPECT_EQ(tunesNow(), tunes) << "the record keeps the tunes the menu drives";
    for (std::size_t i = 0; i < tunes.size(); ++i) EXPECT_FLOAT_EQ(tunes[i]->sliderValue, 23.0f + float(i));

    const auto next = showPanel(tool);
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*next); }));
    const TuneList fresh = tunesNow();
    ASSERT_EQ(fresh.size(), first.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_FLOAT_EQ(fresh[i]->value, first[i].first) << "tune " << i;
        EXPECT_FLOAT_EQ(fresh[i]->sliderValue, first[i].second) << "tune " << i;
    }
    for (std::size_t i = 0; i < tunes.size(); ++i)
        EXPECT_FLOAT_EQ(tunes[i]->sliderValue, 23.0f + float(i)) << "what the editor before holds stays its own";
}

INSTANTIATE_TEST_SUITE_P(MakeupPanels, MakeupCatalogueDelivery, ::testing::Values(Tool::Lip, Tool::Hair, Tool::Eye),
                         [](const auto& info) { return test::testName(info.param); });

INSTANTIATE_TEST_SUITE_P(EveryPanel, PanelsLoad,
                         ::testing::Combine(test::everyPanel, ::testing::Bool()), [](const auto& info) {
                             return test::testName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "FromFiles" : "OverHttp");
                         });

}  // namespace
}  // namespace pellix
