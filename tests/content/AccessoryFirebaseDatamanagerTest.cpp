/*
 * Runs a manager of content folder locations against databases that are unreachable, bundled,
 * served over HTTP or malformed, and checks which of three sources each folder comes from: a fresh
 * read, the value cached in the user defaults, or a built-in default. Building the manager starts
 * six reads, so a test first seeds the cache if it needs to, then builds the manager, then calls
 * awaitReads, and only after that compares foldersOf and managerLines. The console lines are part
 * of the checked behaviour, down to their order and wording.
 */
#include "content/AccessoryFirebaseDatamanager.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "tests/platform/cloud/JsonDocumentServer.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

using cloud::DatabaseValue;

const std::string prefix = "AccessoryFirebaseDatamanager:: ";

// Reads complete in the order they were asked for: once a later read has answered, so have they.
void awaitReads(const cloud::Database& database) {
    // Set for an error as well as for a value, since the callback ignores both arguments; a closed
    // server therefore ends the wait too.
    bool answered = false;
    database.reference().child("filterDirURL").getData([&](auto, auto) { answered = true; });
    // A fatal assertion leaves only this helper, so after a timeout the calling test still goes on
    // to its own checks.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return answered; }, 20));
}

// Keeps the manager's lines in the order they were written and drops those of other components, so
// tests can compare by position and count.
std::vector<std::string> managerLines(const core::ConsoleCapture& console) {
    std::vector<std::string> out;
    for (const auto& line : console.lines())
        if (line.starts_with(prefix)) out.push_back(line);
    return out;
}

// The member order matters: foldersOf, the fixture's defaults and the expected values all fill it
// by position.
struct Folders {
    std::string filters, lightFX, accessories, lip, hair, eye;
    bool operator==(const Folders&) const = default;
};

// Calling this can write to the console, as the filter and light-effect getters log a line when
// the cache answers. Tests that count lines take them before the call or strip those lines
// afterwards.
Folders foldersOf(const AccessoryFirebaseDatamanager& manager) {
    return {manager.filterDirURL(),
            manager.lightFXDirURL(),
            manager.getAccessoriesDirURL(),
            manager.makeupDirURL(CosmeticsType::Lip),
            manager.makeupDirURL(CosmeticsType::Hair),
            manager.makeupDirURL(CosmeticsType::Eye)};
}

// A complete document whose six folders all sit below one version segment, so "v1" gives a filter
// folder ending in v1/Filters and "v2" one ending in v2/Filters. The makeup folders are nested,
// which is what a path such as makeupDirURL/lip walks into.
DatabaseValue locations(const std::string& version) {
    const std::string base = "https://content.example.com/" + version + "/";
    return DatabaseValue{{"filterDirURL", base + "Filters"},
                         {"lightFXDirURL", base + "lightFX"},
                         {"accessoriesDirURL", base + "Accessories"},
                         {"makeupDirURL", {{"lip", base + "makeup/lip"}, {"hair", base + "makeup/hair"}, {"eye", base + "makeup/eye"}}}};
}

class AccessoryFirebaseDatamanagerTest : public ::testing::Test {
protected:
    test::TempRoot root;
    // Capturing starts before a test builds its manager, so lines written during construction are
    // caught as well.
    core::ConsoleCapture console;
    // The base and the single allowed root are the same, so the defaults and the v1, v2 and old
    // folders used below all lie inside it.
    const ContentServer server{"https://content.example.com/", cloud::LocationAllowList({"https://content.example.com/"})};
    const Folders defaults{"https://content.example.com/Filters",     "https://content.example.com/lightFX",
                           "https://content.example.com/Accessories", "https://content.example.com/makeup/lip",
                           "https://content.example.com/makeup/hair", "https://content.example.com/makeup/eye"};
};

// With nothing cached and every read failing, the defaults are all that is left to return, and
// each failure leaves one line.
TEST_F(AccessoryFirebaseDatamanagerTest, WithoutAnyReadEveryFolderIsItsBuiltInDefault) {
    const auto database = cloud::Database::forURL(test::closedServerURL()).value();
    AccessoryFirebaseDatamanager manager(database, server);
    awaitReads(database);

    EXPECT_EQ(foldersOf(manager), defaults);
    const auto lines = managerLines(console);
    // This is the order the reads are made in: the three makeup folders come before the
    // accessories, unlike the member order of Folders.
    const std::vector<std::string> errors = {"ERR:: filter ", "ERR:: lightFX ", "ERR:: makeupDirURL/lip ",
                                             "ERR:: makeupDirURL/hair ", "ERR:: makeupDirURL/eye ", "ERR:: accessory "};
    // Fatal, because the loop below indexes lines by position.
    ASSERT_EQ(lines.size(), errors.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with(prefix + errors[i])) << lines[i];
        EXPECT_GT(lines[i].size(), prefix.size() + errors[i].size()) << "the error's description follows";
    }
}

// Stands outside the fixture because each source needs its own root: with a shared one, the second
// manager could answer from what the first had cached and the comparison would prove nothing.
TEST(AccessoryFirebaseDatamanagerSourcesTest, TheBundledDatabaseAndTheSameDocumentOverHttpGiveTheSameFolders) {
    const auto bundled = core::Bundle::path("content/database.json");
    ASSERT_TRUE(bundled) << "the generated database document is missing";
    std::ifstream in(*bundled);
    const auto document = DatabaseValue::parse(in);
    test::JsonDocumentServer httpServer(document);

    const auto foldersFrom = [](const cloud::Database& database) {
        test::TempRoot root;  // a fresh cache of locations for each source
        AccessoryFirebaseDatamanager manager(database, ContentServer::configured());
        awaitReads(database);
        return foldersOf(manager);
    };
    // Spans both runs, so the lines of the file source are followed by those of the HTTP source.
    core::ConsoleCapture console;
    const Folders fromFile = foldersFrom(cloud::Database(std::make_shared<cloud::DocumentFileSource>(*bundled)));
    const Folders overHttp = foldersFrom(cloud::Database::forURL(httpServer.url()).value());

    EXPECT_EQ(fromFile, overHttp);
    const auto& makeup = document.at("makeupDirURL");
    const auto text = [](const DatabaseValue& value) { return value.get<std::string>(); };
    EXPECT_EQ(fromFile, (Folders{text(document.at("filterDirURL")), text(document.at("lightFXDirURL")),
                                 text(document.at("accessoriesDirURL")), text(makeup.at("lip")), text(makeup.at("hair")),
                                 text(makeup.at("eye"))}));
    // The labels in these lines are not always the keys: lightFXDir and accessoryDirURL are logged
    // for lightFXDirURL and accessoriesDirURL.
    const std::vector<std::string> successes = {
        prefix + "filterDirURL:: " + fromFile.filters,   prefix + "lightFXDir:: " + fromFile.lightFX,
        prefix + "makeupDirURL/lip:: " + fromFile.lip,   prefix + "makeupDirURL/hair:: " + fromFile.hair,
        prefix + "makeupDirURL/eye:: " + fromFile.eye,   prefix + "accessoryDirURL:: " + fromFile.accessories};
    auto lines = managerLines(console);
    // Each foldersOf call adds its cache lines after that run's reads; left in, they would shift
    // the second run's lines and break the modulo comparison below.
    std::erase_if(lines, [](const std::string& line) { return line.ends_with("fetched from cache"); });
    ASSERT_EQ(lines.size(), 2 * successes.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], successes[i % successes.size()]);
}

// Covers a number, an object, a null and absent nodes where text is expected, beside one good
// value that must still get through.
TEST_F(AccessoryFirebaseDatamanagerTest, MissingAndNonTextNodesStoreNothingAndKeepTheCachedValue) {
    // Seeded before the manager exists, so that a failed filter read has an older value to fall
    // back on.
    core::UserDefaults::standard().setValue("filterDirURL", "https://content.example.com/old/Filters");
    test::JsonDocumentServer httpServer(DatabaseValue{
        {"filterDirURL", 7},
        {"lightFXDirURL", {{"nested", "https://content.example.com/x"}}},
        {"makeupDirURL", {{"hair", "https://content.example.com/v2/makeup/hair"}, {"lip", nullptr}}}});
    const auto database = cloud::Database::forURL(httpServer.url()).value();
    AccessoryFirebaseDatamanager manager(database, server);
    awaitReads(database);

    EXPECT_EQ(managerLines(console), (std::vector<std::string>{prefix + "ERR:: filter dir url not found",
                                                               prefix + "ERR:: lightFX dir url not found",
                                                               prefix + "ERR:: makeupDirURL/lip dir url not found",
                                                               prefix + "makeupDirURL/hair:: https://content.example.com/v2/makeup/hair",
                                                               prefix + "ERR:: makeupDirURL/eye dir url not found"}))
        << "the accessories read has no not-found line";
    // Only two folders differ from the defaults: the filters keep the seeded value and the hair
    // folder takes the one good read.
    Folders expected = defaults;
    expected.filters = "https://content.example.com/old/Filters";
    expected.hair = "https://content.example.com/v2/makeup/hair";
    EXPECT_EQ(foldersOf(manager), expected);
    // The makeup key, "/" and all, is the user-defaults key as it is the database path.
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("makeupDirURL/hair"), expected.hair);
    // A missing node must not leave an entry behind, not even an empty one or the default.
    EXPECT_FALSE(core::UserDefaults::standard().hasKey("makeupDirURL/eye"));
}

// The refused values are another host, another scheme, a path that starts with the allowed root
// but climbs out of it, an empty text and a text with a control character. The eye folder is
// acceptable and shows that the others' refusal does not hold it back.
TEST_F(AccessoryFirebaseDatamanagerTest, LocationsOutsideTheAllowedRootsAreRefusedAndTheDefaultsKept) {
    test::JsonDocumentServer httpServer(DatabaseValue{
        {"filterDirURL", "https://evil.example.net/Filters"},
        {"lightFXDirURL", "file:///etc"},
        {"accessoriesDirURL", "https://content.example.com/../private"},
        {"makeupDirURL",
         {{"lip", ""}, {"hair", "https://content.example.com/hair\x1b[31m"}, {"eye", "https://content.example.com/v2/makeup/eye"}}}});
    const auto database = cloud::Database::forURL(httpServer.url()).value();
    AccessoryFirebaseDatamanager manager(database, server);
    awaitReads(database);

    const auto lines = managerLines(console);
    // Looks for each refusal anywhere in the output, so the order of the lines is not checked
    // here.
    for (const char* key : {"filterDirURL", "lightFXDirURL", "makeupDirURL/lip", "makeupDirURL/hair", "accessoriesDirURL"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(prefix + "ERR:: " + key + " refused, not an allowed content location: ");
        })) << key;
    // The hair location carries an escape character, so a line quoting it has to do so without the
    // raw byte.
    for (const auto& line : lines) EXPECT_EQ(line.find('\x1b'), std::string::npos) << "control characters reach the console";
    Folders expected = defaults;
    expected.eye = "https://content.example.com/v2/makeup/eye";
    EXPECT_EQ(foldersOf(manager), expected);
}

// A cached value is held to the allow list too, not just a freshly read one. The closed server
// makes sure no read replaces the seeded value first.
TEST_F(AccessoryFirebaseDatamanagerTest, ACachedLocationNoLongerAllowedGivesWayToTheDefault) {
    core::UserDefaults::standard().setValue("lightFXDirURL", "https://old-cdn.example.org/lightFX");
    const auto database = cloud::Database::forURL(test::closedServerURL()).value();
    AccessoryFirebaseDatamanager manager(database, server);
    awaitReads(database);
    EXPECT_EQ(manager.lightFXDirURL(), defaults.lightFX);
    EXPECT_TRUE(console.contains(prefix + "ERR:: cached lightFXDirURL is not an allowed content location, using the default"));
}

TEST_F(AccessoryFirebaseDatamanagerTest, EveryReachabilityChangeReadsAllSixAgain) {
    test::JsonDocumentServer httpServer(locations("v1"));
    const auto database = cloud::Database::forURL(httpServer.url()).value();
    AccessoryFirebaseDatamanager manager(database, server);
    awaitReads(database);
    EXPECT_EQ(manager.filterDirURL(), "https://content.example.com/v1/Filters");

    // A folder read before and not found now keeps its value; the others move.
    auto moved = locations("v2");
    moved.erase("accessoriesDirURL");
    httpServer.setDocument(moved);
    // Taken after the first round and its wait, so only requests caused by the notifications and
    // the next wait are counted.
    const int before = httpServer.requests();
    // One post reports a lost connection and the other carries no details; both must start a full
    // round of reads.
    core::NotificationCenter::defaultCenter().post("kReachabilityChangedNotification", nullptr, {{"connected", false}});
    core::NotificationCenter::defaultCenter().post("kReachabilityChangedNotification");
    awaitReads(database);

    // Two posts of six reads make 12, and the read inside awaitReads adds one.
    EXPECT_EQ(httpServer.requests(), before + 12 + 1);
    EXPECT_EQ(foldersOf(manager), (Folders{"https://content.example.com/v2/Filters", "https://content.example.com/v2/lightFX",
                                           "https://content.example.com/v1/Accessories", "https://content.example.com/v2/makeup/lip",
                                           "https://content.example.com/v2/makeup/hair", "https://content.example.com/v2/makeup/eye"}));
}

TEST_F(AccessoryFirebaseDatamanagerTest, AMalformedDocumentGivesClearErrorsAndTheDefaults) {
    test::JsonDocumentServer httpServer(nullptr);
    // The closing brace is missing. The filter entry itself is complete, yet nothing may be taken
    // from a document that fails to parse.
    httpServer.setRawBody("{\"filterDirURL\": \"https://content.example.com/v2/Filters\"");
    const auto database = cloud::Database::forURL(httpServer.url()).value();
    AccessoryFirebaseDatamanager manager(database, server);
    awaitReads(database);

    const auto lines = managerLines(console);
    // Every read reports the parse failure for itself, hence six lines and not one.
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& line : lines) EXPECT_NE(line.find("is not valid JSON"), std::string::npos) << line;
    EXPECT_EQ(foldersOf(manager), defaults);
}

TEST_F(AccessoryFirebaseDatamanagerTest, OnlyTheFilterAndLightEffectGettersSayTheyAnsweredFromTheCache) {
    test::JsonDocumentServer httpServer(locations("v1"));
    const auto database = cloud::Database::forURL(httpServer.url()).value();
    AccessoryFirebaseDatamanager manager(database, server);
    awaitReads(database);
    const auto before = managerLines(console).size();
    // Called for the lines it writes; the folders it returns are not needed.
    foldersOf(manager);
    const auto lines = managerLines(console);
    // All six folders were stored by the first round, but just two getters announce it, so exactly
    // two lines follow the earlier ones.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
              (std::vector<std::string>{prefix + "filterDirURL:: fetched from cache", prefix + "lightFXDirURL:: fetched from cache"}));
}

// These strings are database paths and user-defaults keys at once, so changing one would both miss
// the node and lose the value cached under the old name.
TEST_F(AccessoryFirebaseDatamanagerTest, KeysOfTheFolders) {
    const auto database = cloud::Database::forURL(test::closedServerURL()).value();
    AccessoryFirebaseDatamanager manager(database, server);
    awaitReads(database);
    EXPECT_EQ(manager.key_FilterDirURL, "filterDirURL");
    EXPECT_EQ(manager.key_LightFXDirURL, "lightFXDirURL");
    EXPECT_EQ(manager.key_AccessoriesDirURL, "accessoriesDirURL");
    EXPECT_EQ(manager.key_makeupURL, "makeupDirURL");
    EXPECT_EQ(manager.makeupDirKey(CosmeticsType::Lip), "makeupDirURL/lip");
    EXPECT_EQ(manager.makeupDirKey(CosmeticsType::Hair), "makeupDirURL/hair");
    EXPECT_EQ(manager.makeupDirKey(CosmeticsType::Eye), "makeupDirURL/eye");
}

}  // namespace
}  // namespace pellix
