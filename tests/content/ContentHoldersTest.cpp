// The filter and light-effect content holders: the built-in catalogues with their panel
// categories, favourites first, and the item records the panels resolve taps through.
#include <gtest/gtest.h>

#include "content/FilterContentManager.hpp"
#include "content/LightFXContentManager.hpp"
#include "platform/core/Console.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

// Favourite flags outlive the holder that set them, so each test gets its own root and starts
// without any.
class ContentHolders : public ::testing::Test {
protected:
    test::TempRoot root;
    core::ConsoleCapture console;  // the records say when they go
};

// Checks that the panel categories and the record categories run in parallel: the same category
// and item index must lead to matching entries in both.
TEST_F(ContentHolders, WithoutFavouritesTheFilterCategoriesFollowTheCatalogue) {
    const FilterContentManager holder;
    const auto& panel = holder.filterAccessoryCategories;
    struct Expected {
        const char* title;
        std::size_t items;
    };
    // The counts include the "None" item that opens each catalogue category, so Basic's 15 are
    // "None" and 14 filters. Favourite has no such item and is empty here.
    const Expected expected[] = {{"Favourite", 0}, {"Basic", 15},   {"DuoTone", 22}, {"B&W", 15},
                                 {"Vintage", 11},  {"Western", 9}, {"Summer", 12}};
    // Both sizes are fatal checks, as the loop indexes the two lists with the same number.
    ASSERT_EQ(panel.size(), std::size(expected));
    ASSERT_EQ(holder.filterCategories.size(), std::size(expected));
    for (std::size_t c = 0; c < panel.size(); ++c) {
        SCOPED_TRACE(expected[c].title);
        EXPECT_EQ(panel[c]->title, expected[c].title);
        EXPECT_EQ(panel[c]->categoryNo, static_cast<std::int64_t>(c));
        EXPECT_EQ(panel[c]->categoryType, c == 0 ? CategoryType::Favourite : CategoryType::Category);
        ASSERT_EQ(panel[c]->categoryItems->size(), expected[c].items);
        for (std::size_t i = 0; i < expected[c].items; ++i) {
            const auto& item = *(*panel[c]->categoryItems)[i];
            const auto& record = holder.filterCategories[c]->filters[i];
            EXPECT_EQ(item.type, CategoryItemType::Filter);
            EXPECT_EQ(item.filter, record) << "the item carries the very record a tap resolves to";
            EXPECT_EQ(item.categoryNo, record->iCategoryNo);
            EXPECT_EQ(item.filterNo, record->iFilterNo);
            EXPECT_EQ(item.title, record->getFilterTitle());
            EXPECT_EQ(item.categoryTitle, record->strCategoryName);
            // Holds in both directions: the first item must be "None" and no later one may be.
            EXPECT_EQ(item.title == "None", i == 0);
        }
    }
}

// Flags are set out of catalogue order on purpose, Summer before B&W and light 30 before light 4,
// so that a list kept in order of flagging would fail.
TEST_F(ContentHolders, FavouritesOfAnEarlierRunComeFirstInCatalogueOrderAsOneObject) {
    {
        // The inner scope ends before the next holders are built, so those have to find the flags
        // in what was stored, not in live objects.
        const FilterContentManager earlier;
        earlier.filterCategories[6]->filters[2]->setIsFavorite(true);  // Summer, flagged first
        earlier.filterCategories[3]->filters[1]->setIsFavorite(true);  // B&W
        const LightFXContentManager earlierLights;
        earlierLights.lightFXCategories[1]->arrLightFX[30]->setIsFavorite(true);
        earlierLights.lightFXCategories[1]->arrLightFX[4]->setIsFavorite(true);
    }
    const FilterContentManager filters;
    const auto& favourites = *filters.filterAccessoryCategories[0]->categoryItems;
    ASSERT_EQ(favourites.size(), 2u);
    EXPECT_EQ(favourites[0]->title, "B1");
    EXPECT_EQ(favourites[1]->title, "S2");
    // Compares pointers: a favourite is listed twice but exists once, so a change made through one
    // list shows in the other.
    EXPECT_EQ(favourites[0], (*filters.filterAccessoryCategories[3]->categoryItems)[1]) << "the same item object";
    ASSERT_EQ(filters.filterCategories[0]->filters.size(), 2u);
    EXPECT_EQ(filters.filterCategories[0]->filters[0], favourites[0]->filter) << "both favourites lists agree";

    const LightFXContentManager lights;
    ASSERT_EQ(lights.lightFXAccessoryCategories.size(), 2u);
    EXPECT_EQ(lights.lightFXAccessoryCategories[1]->title, "All");
    ASSERT_EQ(lights.lightFXAccessoryCategories[1]->categoryItems->size(), 44u);
    const auto& lightFavourites = *lights.lightFXAccessoryCategories[0]->categoryItems;
    ASSERT_EQ(lightFavourites.size(), 2u);
    // The lights were flagged by index, and here index and number agree: 4 comes before 30.
    EXPECT_EQ(lightFavourites[0]->filterNo, 4);
    EXPECT_EQ(lightFavourites[1]->filterNo, 30);
    // Unlike filter items, light items arrive without title or record, and their number is in
    // filterNo while lightFXNo stays unset; code using them must not expect a record yet.
    for (const auto& item : *lights.lightFXAccessoryCategories[1]->categoryItems) {
        EXPECT_EQ(item->type, CategoryItemType::LightFx);
        EXPECT_EQ(item->title, "");
        EXPECT_FALSE(item->lightFX) << "the panel attaches the record";
        EXPECT_FALSE(item->lightFXNo);
    }
}

}  // namespace
}  // namespace pellix
