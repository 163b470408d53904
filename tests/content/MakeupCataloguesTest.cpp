// The makeup catalogues read from the database once, with the favourites category first, and the
// panel categories and items built from them.
#include <gtest/gtest.h>

#include "content/AccessoryCategoryModel.hpp"
#include "content/MakeupDataManager.hpp"
#include "tests/content/MakeupFixture.hpp"

namespace pellix {
namespace {

using Json = cloud::DatabaseValue;
using test::generatedDocument;

class MakeupCataloguesTest : public test::MakeupFixture {
protected:
    // Turns a request that answers through a callback into a plain return value by running the
    // loop until the answer arrives. If none comes, the test is marked as failed and an empty list
    // is returned, so callers check the size before they index it.
    template <class Category>
    std::vector<std::shared_ptr<Category>> await(
        const std::function<void(std::function<void(const std::vector<std::shared_ptr<Category>>&)>)>& ask) {
        std::optional<std::vector<std::shared_ptr<Category>>> list;
        ask([&](const auto& answer) { list = answer; });
        EXPECT_TRUE(core::RunLoop::runUntil([&] { return list.has_value(); }));
        return list.value_or(std::vector<std::shared_ptr<Category>>{});
    }
    std::vector<LipCategoryPtr> lips(MakeupDataManager& manager) {
        // The category type has to be named, because it cannot be deduced from a lambda passed
        // where a std::function is expected.
        return await<LipCategory>([&](auto done) { manager.getLipCategoryAfterDownload(done); });
    }
    std::vector<HairCategoryPtr> hairs(MakeupDataManager& manager) {
        return await<HairCategory>([&](auto done) { manager.getHairCategoryAfterDownload(done); });
    }
    std::vector<EyeCategoryPtr> eyes(MakeupDataManager& manager) {
        return await<EyeCategory>([&](auto done) { manager.getEyeCategoryAfterDownload(done); });
    }
};

TEST_F(MakeupCataloguesTest, EachCatalogueIsReadOnceWithFavouritesFirst) {
    MakeupDataManager manager(database, locations);
    const auto& lipNode = generatedDocument().at("Makeup").at("lip");
    // Requests are counted from here on, so any made earlier do not matter to the checks below.
    const int before = databaseServer.requests();
    const auto list = lips(manager);
    ASSERT_EQ(list.size(), lipNode.size() + 1);
    EXPECT_EQ(list[0]->strCategoryName, "Favourites");
    EXPECT_EQ(list[0]->categoryNo, 0);
    EXPECT_EQ(list[0]->itemCount(), 0u);
    std::size_t i = 1;
    for (const auto& [name, items] : lipNode.items()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(list[i]->strCategoryName, name);
        EXPECT_EQ(list[i]->categoryNo, static_cast<std::int64_t>(i));
        for (std::size_t j = 0; j < list[i]->itemCount(); ++j) {
            // The index is the position among the records that were kept, so it has no gaps where
            // a record was refused.
            EXPECT_EQ((*list[i]->arrLip)[j]->index, static_cast<std::int64_t>(j));
            EXPECT_EQ((*list[i]->arrLip)[j]->categoryNo, static_cast<std::int64_t>(i));
        }
        ++i;
    }
    // The generated catalogue's stale records are skipped: one in "Glossy", one in "Bold".
    EXPECT_EQ(list[2]->itemCount(), lipNode.at("Glossy").size() - 1);
    // A refused record leaves a message that names its category, which is how a faulty entry in
    // the database can be traced.
    EXPECT_TRUE(console.contains("LipRecolorModel:: refused an item of \"Bold\""));
    EXPECT_EQ(databaseServer.requests(), before + 1);

    bool answeredAtOnce = false;
    // The run loop is not turned between this call and the check, so the answer has to come from
    // inside the call. The lists compare equal only if they hold the same record pointers, not
    // rebuilt ones.
    manager.getLipCategoryAfterDownload([&](const auto& again) { answeredAtOnce = again == list; });
    EXPECT_TRUE(answeredAtOnce);
    EXPECT_EQ(databaseServer.requests(), before + 1);

    EXPECT_EQ(hairs(manager).size(), generatedDocument().at("Makeup").at("hair").size() + 1);
    EXPECT_EQ(eyes(manager).size(), generatedDocument().at("Makeup").at("eye").size() + 1);
}

TEST_F(MakeupCataloguesTest, AFailedReadGivesFavouritesAloneAndTheNextRequestReadsAgain) {
    // The body breaks off in the middle of an object, so the answer arrives but cannot be parsed.
    databaseServer.setRawBody("{\"Makeup\": ");
    MakeupDataManager manager(database, locations);
    const auto failed = lips(manager);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]->strCategoryName, "Favourites");
    EXPECT_TRUE(console.contains("database error "));

    databaseServer.setDocument(generatedDocument());
    // The same manager is asked again: a failed read must not be kept as the catalogue, or the
    // panel would show only favourites until a new manager is made.
    EXPECT_GT(lips(manager).size(), 1u);
}

TEST_F(MakeupCataloguesTest, EntriesOfTheWrongTypeAreSkippedOrEmpty) {
    // Words and Numbers hold nothing usable but still appear as empty categories. In Mixed, the
    // record without colours, the text and the null are refused, and only id 2 is kept. With the
    // favourites that makes four entries.
    databaseServer.setDocument(Json{{"Makeup",
                                     {{"lip", {{"Words", "not a category"},
                                               {"Numbers", {1, 2, 3}},
                                               {"Mixed", {{{"id", 1}, {"imageCount", 0}}, "text", nullptr,
                                                          {{"id", 2}, {"imageCount", 0}, {"color_up", "A01020"},
                                                           {"color_low", "A01020"}, {"color_up_mid", "A01020"},
                                                           {"color_low_mid", "A01020"}}}}}},
                                      {"hair", "a text where the catalogue should be"},
                                      {"eye", 42}}}});
    MakeupDataManager manager(database, locations);
    const auto list = lips(manager);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1]->itemCount(), 0u);
    EXPECT_EQ(list[2]->itemCount(), 0u);
    ASSERT_EQ(list[3]->itemCount(), 1u);
    EXPECT_EQ((*list[3]->arrLip)[0]->id, 2);
    // The kept record is the fourth in the array but gets index 0, since refused entries are not
    // counted.
    EXPECT_EQ((*list[3]->arrLip)[0]->index, 0);
    // A text or a number in place of a whole catalogue gives the favourites entry alone, the same
    // result as a failed read.
    EXPECT_EQ(hairs(manager).size(), 1u);
    EXPECT_EQ(eyes(manager).size(), 1u);
}

TEST_F(MakeupCataloguesTest, FavouritesAreTheHomeRecordsInCatalogueOrderAndPersistInTheSuite) {
    {
        // The inner block destroys the first manager and its records, so the second one can learn
        // of the favourites only from what was stored.
        MakeupDataManager first(database, locations);
        const auto list = hairs(first);
        ASSERT_GE(list.size(), 4u);
        // Flagged out of order: category 3 first, then category 1.
        (*list[3]->arrHairRecolorModel)[1]->setIsFavorite(true);
        (*list[1]->arrHairRecolorModel)[4]->setIsFavorite(true);
        (*list[1]->arrHairRecolorModel)[0]->setIsFavorite(true);
        EXPECT_EQ(list[0]->itemCount(), 0u) << "favourites are collected when the list is built";
    }
    MakeupDataManager::setShared(nullptr);  // a later run opens the suite afresh
    MakeupDataManager later(database, locations);
    const auto list = hairs(later);
    const auto& favourites = *list[0]->arrHairRecolorModel;
    ASSERT_EQ(favourites.size(), 3u);
    // This record was flagged last but comes first, because the favourites follow category and
    // then item order, not the time of flagging.
    EXPECT_EQ(favourites[0], (*list[1]->arrHairRecolorModel)[0]);
    EXPECT_EQ(favourites[1], (*list[1]->arrHairRecolorModel)[4]);
    EXPECT_EQ(favourites[2], (*list[3]->arrHairRecolorModel)[1]);
    // A favourite keeps the number of its home category and does not take the 0 of the favourites
    // entry, so it can be traced back.
    EXPECT_EQ(favourites[2]->categoryNo, 3);
    // Selecting through the favourites list shows up in the home category because both hold the
    // same object.
    favourites[0]->isSelected = true;
    EXPECT_TRUE((*list[1]->arrHairRecolorModel)[0]->isSelected.value_or(false));

    // The panel's categories: the same favourites, as items that stand for them.
    const auto panel = AccessoryCategoryModel::createCategories(list);
    ASSERT_EQ(panel.size(), list.size());
    // The panel's title is Favourite, while the catalogue's own first entry is called Favourites.
    // The two texts are not interchangeable.
    EXPECT_EQ(panel[0]->title, "Favourite");
    EXPECT_EQ(panel[0]->categoryType, CategoryType::Favourite);
    ASSERT_EQ(panel[0]->categoryItems->size(), 3u);
    EXPECT_EQ((*panel[0]->categoryItems)[2], (*panel[3]->categoryItems)[1]);
    // The second favourite is item 4 of category 1: filterNo is the place in the home category,
    // not the place among the favourites, which would be 1.
    EXPECT_EQ((*panel[0]->categoryItems)[1]->filterNo, 4);
    for (std::size_t i = 1; i < panel.size(); ++i) {
        EXPECT_EQ(panel[i]->categoryNo, static_cast<std::int64_t>(i));
        EXPECT_EQ(panel[i]->title, list[i]->strCategoryName);
        EXPECT_EQ(panel[i]->categoryItems->size(), list[i]->itemCount());
        for (const auto& item : *panel[i]->categoryItems) {
            EXPECT_EQ(item->type, CategoryItemType::Hair);
            EXPECT_EQ(item->title, "");
            // The items are built without their hair record, so code that reads this field has to
            // expect it to be empty.
            EXPECT_FALSE(item->hairRecolorModel);
        }
    }
}

TEST_F(MakeupCataloguesTest, DownloadAllAsksForTheThreeCatalogues) {
    MakeupDataManager manager(database, locations);
    manager.downloadAll();
    // The three catalogues may finish in any order, so the wait is for all three messages before
    // the data is looked at.
    ASSERT_TRUE(core::RunLoop::runUntil([&] {
        return console.contains("finished eye") && console.contains("finished lip") && console.contains("finished hair");
    }));
    // More than one entry means that real categories came in, since a failed read would leave the
    // favourites entry alone.
    EXPECT_GT(manager.dataEye.size(), 1u);
    EXPECT_GT(manager.dataLip.size(), 1u);
    EXPECT_GT(manager.dataHair.size(), 1u);
}

TEST(PanelCategoriesTest, ACatalogueOfItsFavouritesEntryAloneGivesTheFavouriteCategoryAlone) {
    // The Favourite category is made even from an empty list, so the panel has a first entry in
    // either case.
    EXPECT_EQ(AccessoryCategoryModel::createCategories(std::vector<LipCategoryPtr>{}).size(), 1u);
    EXPECT_EQ(AccessoryCategoryModel::createCategories(
                  std::vector<LipCategoryPtr>{std::make_shared<LipCategory>("Favourites", 0)})
                  .size(),
              1u);
}

TEST(PanelCategoriesTest, KindsReadOnlyTheirOwnNames) {
    for (auto type : {CategoryItemType::Filter, CategoryItemType::LightFx, CategoryItemType::Promotion, CategoryItemType::Lip,
                      CategoryItemType::Hair, CategoryItemType::Eye})
        EXPECT_EQ(categoryItemTypeFromRawValue(rawValue(type)), type);
    // Names have to match exactly: lip in small letters is refused although there is a Lip kind,
    // and a number given as text is not taken as a position in the enumeration.
    EXPECT_FALSE(categoryItemTypeFromRawValue("lip"));
    EXPECT_FALSE(categoryItemTypeFromRawValue("0"));
    EXPECT_EQ(categoryTypeFromRawValue("Favourite"), CategoryType::Favourite);
    EXPECT_EQ(categoryTypeFromRawValue("Category"), CategoryType::Category);
    EXPECT_FALSE(categoryTypeFromRawValue("Favorites"));
}

}  // namespace
}  // namespace pellix
