// The accessory packs read from the database: their order, lists of the wrong shape, picture
// locations under the accessories folder and folders that would lead elsewhere, and the
// observation's life.
#include <gtest/gtest.h>

#include "content/AccessoriesDataFetcher.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "tests/platform/cloud/JsonDocumentServer.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

using cloud::DatabaseValue;

DatabaseValue pack(const char* folder, const char* title, DatabaseValue index, DatabaseValue items) {
    return {{"folder", folder}, {"title", title}, {"index", std::move(index)}, {"items", std::move(items)}};
}

std::vector<std::string> titles(const std::vector<AccessoriesPack>& packs) {
    std::vector<std::string> out;
    for (const auto& p : packs) out.push_back(p.title);
    return out;
}

TEST(AccessoriesPackList, PacksComeInTheOrderOfTheirIndexWhateverShapeTheListHas) {
    struct Case {
        const char* name;
        DatabaseValue value;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"stored 2, 0, 1", DatabaseValue::array({pack("c", "C", 2, 3), pack("a", "A", 0, 3), pack("b", "B", 1, 3)}),
         {"A", "B", "C"}},
        {"equal indexes keep their order", DatabaseValue::array({pack("x", "X", 1, 1), pack("y", "Y", 0, 1), pack("z", "Z", 1, 1)}),
         {"Y", "X", "Z"}},
        {"elements that are no dictionary are skipped",
         DatabaseValue::array({5, pack("b", "B", 1, 1), "text", nullptr, DatabaseValue::array({1}), pack("a", "A", 0, 1)}),
         {"A", "B"}},
        {"an array without dictionaries", DatabaseValue::array({1, "two", true}), {}},
        {"an object", DatabaseValue{{"0", pack("a", "A", 0, 1)}}, {}},
        {"a text", "Accessories", {}},
        {"a number", 42, {}},
        {"nothing", nullptr, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(titles(AccessoriesDataFetcher::packsFromSnapshotValue(c.value)), c.titles) << c.name;
}

TEST(AccessoriesPackList, FieldsOfTheWrongTypeReadAsTheirNumberOrNothing) {
    struct Case {
        DatabaseValue info;
        AccessoriesPack expected;
    };
    const Case cases[] = {
        {pack("hats", "Hats", 3, 24), {"hats", "Hats", 3, 24}},
        {pack("hats", "Hats", "7", "12 pictures"), {"hats", "Hats", 7, 12}},
        {pack("hats", "Hats", 2.9, 5.5), {"hats", "Hats", 2, 5}},
        {pack("hats", "Hats", "none", true), {"hats", "Hats", 0, 0}},
        {pack("hats", "Hats", -4, -10), {"hats", "Hats", -4, 0}},
        {pack("hats", "Hats", 1, 1e15), {"hats", "Hats", 1, AccessoriesPack::maximumItems}},
        {pack("hats", "Hats", 1, "99999999999999999999999"), {"hats", "Hats", 1, AccessoriesPack::maximumItems}},
        {DatabaseValue{{"folder", 12}, {"title", DatabaseValue::array({"x"})}}, {"", "", 0, 0}},
        {DatabaseValue::object(), {"", "", 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(AccessoriesPack::initWithInfo(c.info), c.expected) << c.info.dump();
}

class AccessoriesPackLocation : public ::testing::Test {
protected:
    test::TempRoot root;
    core::ConsoleCapture console;
    test::JsonDocumentServer documentServer{DatabaseValue::object()};
    cloud::Database database = cloud::Database::forURL(documentServer.url()).value();
    ContentServer server{"https://content.example.com/", cloud::LocationAllowList({"https://content.example.com/"})};

    // The locations' reads run in order; once a later read answered, so have they.
    void awaitReads() {
        bool answered = false;
        database.reference().child("accessoriesDirURL").getData([&](auto, auto) { answered = true; });
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return answered; }));
    }
};

TEST_F(AccessoriesPackLocation, PictureNLiesInThePacksFolderUnderTheAccessoriesFolder) {
    AccessoryFirebaseDatamanager locations(database, server);
    awaitReads();
    const AccessoriesPack hats{"Hats", "Hats", 0, 8};
    EXPECT_EQ(hats.resourcePathForAccessoriesIndex(3, locations), "https://content.example.com/Accessories/Hats/3.png");
    EXPECT_EQ(hats.resourcePathForAccessoriesIndex(0, locations), "https://content.example.com/Accessories/Hats/0.png");
    EXPECT_EQ(hats.resourcePathForAccessoriesIndex(-1, locations), std::nullopt);

    // A folder read from the database that would lead out of the accessories folder gives no location.
    for (const char* folder : {"..", "../../etc", "a/b", "/etc", "a\\b", "", "%2e%2e", "two words", "tab\tname"})
        EXPECT_EQ((AccessoriesPack{folder, "x", 0, 1}.resourcePathForAccessoriesIndex(0, locations)), std::nullopt) << folder;
}

TEST_F(AccessoriesPackLocation, AnAccessoriesFolderOutsideTheContentRootsIsNeverUsed) {
    // Cached by an earlier run from a database that pointed elsewhere: plain http, another host, a file.
    for (const char* stored : {"http://content.example.com/Accessories", "https://evil.example.com/Accessories",
                               "file:///etc/Accessories"}) {
        core::UserDefaults::standard().setValue("accessoriesDirURL", stored);
        AccessoryFirebaseDatamanager locations(database, server);
        awaitReads();
        EXPECT_EQ((AccessoriesPack{"Hats", "Hats", 0, 1}.resourcePathForAccessoriesIndex(2, locations)),
                  "https://content.example.com/Accessories/Hats/2.png")
            << stored;
    }
}

struct Fetched {
    std::vector<std::vector<std::string>> events;
    AccessoriesDataFetcher::Completion completion() {
        return [this](const std::vector<AccessoriesPack>& packs) { events.push_back(titles(packs)); };
    }
};

TEST(AccessoriesDataFetcherTest, EveryChangeOfTheNodeIsHandedOnAndAMissingNodeGivesNoPacks) {
    test::TempRoot root;
    core::ConsoleCapture console;
    test::JsonDocumentServer documentServer(
        DatabaseValue{{"Accessories", DatabaseValue::array({pack("b", "B", 1, 2), pack("a", "A", 0, 2)})}});
    cloud::Database database = cloud::Database::forURL(documentServer.url()).value();
    database.setRefreshInterval(0);
    Fetched fetched;
    AccessoriesDataFetcher fetcher(database);
    fetcher.fetchAccessoriesPack(fetched.completion());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return fetched.events.size() == 1; }));
    EXPECT_EQ(fetched.events[0], (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(fetcher.ref().path(), "Accessories");

    // A new observation replaces the old one: one completion per event from then on.
    documentServer.setDocument(DatabaseValue::object());
    const auto first = fetcher.handle();
    fetcher.fetchAccessoriesPack(fetched.completion());
    EXPECT_NE(fetcher.handle(), first);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return fetched.events.size() == 2; }));
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(fetched.events, (std::vector<std::vector<std::string>>{{"A", "B"}, {}}));
}

TEST(AccessoriesDataFetcherTest, AFetcherThatIsGoneHearsNoMore) {
    test::TempRoot root;
    core::ConsoleCapture console;
    test::JsonDocumentServer documentServer(DatabaseValue{{"Accessories", DatabaseValue::array({pack("a", "A", 0, 2)})}});
    cloud::Database database = cloud::Database::forURL(documentServer.url()).value();
    database.setRefreshInterval(0);
    int calls = 0;
    {
        AccessoriesDataFetcher fetcher(database);
        fetcher.fetchAccessoriesPack([&](const auto&) { ++calls; });
        fetcher.fetchAccessoriesPack({});  // no completion: nothing to call
    }
    // Events already on their way are dropped with the observation.
    bool answered = false;
    database.reference().child("Accessories").getData([&](auto, auto) { answered = true; });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return answered; }));
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace pellix
