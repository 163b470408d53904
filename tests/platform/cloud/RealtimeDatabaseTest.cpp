/*
 * Checks reads and observers of a JSON document database over its two kinds of source, a file on
 * disk and an HTTP server on this machine. Answers arrive through the main run loop, so readOnce
 * and the observer tests turn that loop until the expected answer is there. Behind the sources
 * lies a persisted copy, tested both through Database, when a source cannot be reached, and
 * directly through DatabaseCache. The remaining tests cover the limits on size and depth, the form
 * of paths and the making of sources from URLs.
 */
#include "platform/cloud/RealtimeDatabase.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cloud/CloudOptions.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "platform/cloud/RealtimeDatabaseCache.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "tests/platform/cloud/JsonDocumentServer.hpp"
#include "tests/support/ReadOnlyFolder.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::cloud {
namespace {

// What one getData callback delivered. A location with nothing in it is no error: it gives a
// snapshot whose exists() is false.
struct ReadResult {
    std::optional<DatabaseError> error;
    std::optional<DataSnapshot> snapshot;
    // Noted inside the callback, as the thread it ran on cannot be told afterwards.
    bool onMainThread = false;
};

// Starts a read and turns the main run loop until the callback has run. Simply blocking here would
// keep the main thread from delivering the answer. If none comes within ten seconds the test
// fails, and the caller gets the error "no answer" instead of an empty optional.
ReadResult readOnce(const Database& database, const std::string& path) {
    std::optional<ReadResult> result;
    database.reference().child(path).getData([&](std::optional<DatabaseError> error, std::optional<DataSnapshot> snapshot) {
        result = ReadResult{std::move(error), std::move(snapshot), core::isMainThread()};
    });
    EXPECT_TRUE(core::RunLoop::runUntil([&] { return result.has_value(); }, 10)) << "no answer for " << path;
    return result.value_or(ReadResult{DatabaseError{"no answer"}, std::nullopt});
}

// The lip categories are deliberately out of alphabetical order and "Soft Pink" holds a null, so
// tests can see that order is kept and that null elements are skipped.
DatabaseValue sampleDocument() {
    return DatabaseValue::parse(R"({
        "Makeup": {"lip": {"Matte": [{"id": 1}], "Soft Pink": [{"id": 2}, null, {"id": 3}], "Bold": []}},
        "filterDirURL": "https://content.example.com/Filters",
        "makeupDirURL": {"hair": "https://content.example.com/makeup/hair"},
        "Accessories": [{"folder": "hats", "index": 1}, {"folder": "glasses", "index": 0}]
    })");
}

// Replaces any document already in the folder. The file's name matters: a source made from a
// folder's URL reads "database.json" in it, as SourcesAreMadeFromTheirURLs checks.
std::filesystem::path writeDocument(const std::filesystem::path& folder, const std::string& text) {
    const auto file = folder / "database.json";
    std::ofstream(file) << text;
    return file;
}

class RealtimeDatabaseTest : public ::testing::Test {
protected:
    test::TempRoot root;
};

TEST_F(RealtimeDatabaseTest, ReadsValuesAndChildrenInDocumentOrderFromAFile) {
    Database database(std::make_shared<DocumentFileSource>(writeDocument(root.path(), sampleDocument().dump())));

    const auto lip = readOnce(database, "Makeup/lip");
    ASSERT_FALSE(lip.error);
    ASSERT_TRUE(lip.snapshot && lip.snapshot->exists());
    EXPECT_TRUE(lip.onMainThread);
    EXPECT_EQ(lip.snapshot->key(), "lip");
    std::vector<std::string> categories;
    for (const auto& child : lip.snapshot->children()) categories.push_back(child.key());
    EXPECT_EQ(categories, (std::vector<std::string>{"Matte", "Soft Pink", "Bold"}));

    // Array elements are children keyed by index; null elements are no children.
    const auto softPink = lip.snapshot->childSnapshot("Soft Pink").children();
    // The array is [{id 2}, null, {id 3}]. The null gives no child, but the element after it keeps
    // its own index, so the second child has key "2" and not "1".
    ASSERT_EQ(softPink.size(), 2u);
    EXPECT_EQ(softPink[1].key(), "2");
    EXPECT_EQ(softPink[1].value()["id"], 3);

    const auto nested = readOnce(database, "makeupDirURL/hair");
    EXPECT_EQ(nested.snapshot->value(), "https://content.example.com/makeup/hair");
    const auto missing = readOnce(database, "makeupDirURL/eye");
    ASSERT_TRUE(missing.snapshot);
    EXPECT_FALSE(missing.snapshot->exists());
}

TEST_F(RealtimeDatabaseTest, TheBundledDocumentServedOverHttpReadsTheSameAsFromDisk) {
    const auto bundled = core::Bundle::path("content/database.json");
    ASSERT_TRUE(bundled) << "the generated database document is missing";
    std::ifstream in(*bundled);
    test::JsonDocumentServer server(DatabaseValue::parse(in));
    Database fromFile(std::make_shared<DocumentFileSource>(*bundled));
    Database overHttp = Database::forURL(server.url()).value();

    // The empty path stands for the whole document, which the HTTP source asks for as "/.json".
    for (const std::string path : {"Makeup/lip", "Makeup/lip/Soft Pink", "Makeup/hair", "makeupDirURL/eye", "filterDirURL",
                                   "Accessories", "Promotion/Promotions", "Tutorial", "no/such/node", ""}) {
        SCOPED_TRACE(path);
        const auto a = readOnce(fromFile, path), b = readOnce(overHttp, path);
        ASSERT_FALSE(a.error);
        ASSERT_FALSE(b.error) << b.error->message;
        EXPECT_EQ(a.snapshot->key(), b.snapshot->key());
        EXPECT_EQ(a.snapshot->value().dump(), b.snapshot->value().dump());  // the same order too
    }
}

TEST_F(RealtimeDatabaseTest, TheDefaultInstanceReadsTheBundledDocument) {
    // With another database named in the process's options, the default instance would not read
    // the bundled document, so there is nothing to check here.
    if (const auto options = CloudApp::options(); options && !options->databaseURL.empty())
        GTEST_SKIP() << "this process names another database";
    const auto filters = readOnce(Database::database(), "filterDirURL");
    ASSERT_FALSE(filters.error) << filters.error->message;
    ASSERT_TRUE(filters.snapshot->value().is_string());
    EXPECT_TRUE(filters.snapshot->value().get<std::string>().ends_with("/Filters"));
}

TEST_F(RealtimeDatabaseTest, AnUnreachableSourceServesThePersistedCopyAlsoAfterARestart) {
    // Held by pointer so that the server can be stopped in the middle of the test.
    auto server = std::make_unique<test::JsonDocumentServer>(sampleDocument());
    const std::string url = server->url();
    Database database = Database::forURL(url).value();
    database.setPersistenceEnabled(true);
    // This read is what fills the persisted copy, and it covers /Makeup/lip only.
    ASSERT_FALSE(readOnce(database, "Makeup/lip").error);
    server.reset();

    core::ConsoleCapture console;
    const auto offline = readOnce(database, "Makeup/lip");
    ASSERT_FALSE(offline.error);
    EXPECT_EQ(offline.snapshot->value(), sampleDocument()["Makeup"]["lip"]);
    EXPECT_TRUE(console.contains("serving the persisted copy of /Makeup/lip"));

    // A location under one read before is answered from it; one never read is not.
    EXPECT_EQ(readOnce(database, "Makeup/lip/Matte").snapshot->value(), sampleDocument()["Makeup"]["lip"]["Matte"]);
    EXPECT_TRUE(readOnce(database, "filterDirURL").error);

    // A second Database for the same URL plays the part of the restarted program. The server is
    // still gone, so its answer can come only from the persisted copy.
    Database restarted = Database::forURL(url).value();
    restarted.setPersistenceEnabled(true);
    EXPECT_EQ(readOnce(restarted, "Makeup/lip").snapshot->value(), sampleDocument()["Makeup"]["lip"]);
}

TEST_F(RealtimeDatabaseTest, WithoutPersistenceAnUnreachableSourceIsAnError) {
    // The server behind this URL has already stopped, so the request fails, and with persistence
    // left off there is no copy to fall back on.
    Database database = Database::forURL(test::closedServerURL()).value();
    const auto result = readOnce(database, "filterDirURL");
    ASSERT_TRUE(result.error);
    EXPECT_FALSE(result.snapshot);
    EXPECT_FALSE(result.error->localizedDescription().empty());
}

TEST_F(RealtimeDatabaseTest, AMalformedDocumentIsAClearErrorEvenWithAPersistedCopy) {
    test::JsonDocumentServer server(sampleDocument());
    Database overHttp = Database::forURL(server.url()).value();
    overHttp.setPersistenceEnabled(true);
    ASSERT_FALSE(readOnce(overHttp, "filterDirURL").error);
    // The server still answers, only with cut-off JSON. The persisted copy stands in for a source
    // that cannot be reached and must not hide one that answers wrongly, although filterDirURL is
    // in the copy by now.
    server.setRawBody("{\"filterDirURL\": ");
    const auto fromServer = readOnce(overHttp, "filterDirURL");
    ASSERT_TRUE(fromServer.error);
    EXPECT_NE(fromServer.error->message.find("is not valid JSON"), std::string::npos) << fromServer.error->message;

    Database fromFile(std::make_shared<DocumentFileSource>(writeDocument(root.path(), "{ broken")));
    const auto fromDisk = readOnce(fromFile, "filterDirURL");
    ASSERT_TRUE(fromDisk.error);
    EXPECT_NE(fromDisk.error->message.find("is not valid JSON"), std::string::npos);
}

// {"filterDirURL": [[[…]]]} with the arrays nested `levels` deep.
std::string nestedDocument(int levels) {
    // The outer object counts as a level too: 31 arrays make 32 levels, the deepest document that
    // is still read, and 32 arrays would be refused.
    return R"({"filterDirURL": )" + std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']') + "}";
}

TEST_F(RealtimeDatabaseTest, DeeplyNestedAnswersAreRefusedFromEverySource) {
    // Code that calls itself once for each level could run out of stack on this, so the depth has
    // to be limited while the text is being read.
    const std::string hostile = nestedDocument(100'000);  // about 200 KB
    test::JsonDocumentServer server(nullptr);
    server.setRawBody(hostile);
    struct Case {
        const char* name;
        Database database;
    } cases[] = {
        {"file", Database(std::make_shared<DocumentFileSource>(writeDocument(root.path(), hostile)))},
        {"http", Database::forURL(server.url()).value()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Even with persistence on, the refusal has to reach the caller as an error.
        c.database.setPersistenceEnabled(true);
        const auto result = readOnce(c.database, "filterDirURL");
        ASSERT_TRUE(result.error);
        EXPECT_NE(result.error->message.find("is refused: it nests more than 32 levels deep"), std::string::npos)
            << result.error->message;
    }

    // The persisted copy is read with the same care.
    const auto copy = core::Paths::caches() / "copy.json";
    // The nested value is put into the copy's file by hand, without going through a source or
    // store(), so the check made on reading the copy is the one tested.
    std::ofstream(copy) << R"({"/filterDirURL": )" << hostile << "}";
    core::ConsoleCapture console;
    EXPECT_EQ(DatabaseCache(copy).lookup(DatabasePath::parse("filterDirURL").value()), std::nullopt);
    EXPECT_TRUE(console.contains("nests more than"));

    // As deep as allowed is read.
    Database deepest(std::make_shared<DocumentFileSource>(writeDocument(root.path(), nestedDocument(31))));
    const auto allowed = readOnce(deepest, "filterDirURL");
    ASSERT_FALSE(allowed.error) << allowed.error->message;
    EXPECT_TRUE(allowed.snapshot->value().is_array());
}

TEST_F(RealtimeDatabaseTest, AnswersLargerThanTheLimitAreRefused) {
    // At most 1000 bytes and 32 levels.
    const DocumentLimits limits{1000, 32};
    // The text around the letters takes 20 bytes, so the documents are 920 and 1120 bytes long,
    // one on each side of the limit.
    const std::string small = R"({"filterDirURL": ")" + std::string(900, 'a') + R"("})";
    const std::string large = R"({"filterDirURL": ")" + std::string(1100, 'a') + R"("})";
    test::JsonDocumentServer server(nullptr);
    for (const auto& [text, accepted] : {std::pair{small, true}, std::pair{large, false}}) {
        server.setRawBody(text);
        // Both sources are made anew for each text, so neither can answer from the document
        // before.
        const Database fromFile(std::make_shared<DocumentFileSource>(writeDocument(root.path(), text), limits));
        const Database overHttp(std::make_shared<HttpDatabaseSource>(server.url(), 20, limits));
        for (const auto* database : {&fromFile, &overHttp}) {
            SCOPED_TRACE(database->source().identity() + (accepted ? " small" : " large"));
            const auto result = readOnce(*database, "filterDirURL");
            ASSERT_EQ(!result.error, accepted);
            if (!accepted) {
                EXPECT_NE(result.error->message.find("larger than 1000 bytes"), std::string::npos)
                    << result.error->message;
            }
        }
    }
}

TEST_F(RealtimeDatabaseTest, TheFileIsParsedOncePerChange) {
    const auto file = writeDocument(root.path(), R"({"filterDirURL": "first"})");
    Database database(std::make_shared<DocumentFileSource>(file));
    EXPECT_EQ(readOnce(database, "filterDirURL").snapshot->value(), "first");

    // Other bytes of the same length, the file's time put back: to the source nothing changed,
    // so it answers from what it parsed before instead of reading the file again.
    const auto modified = std::filesystem::last_write_time(file);
    // Opening for reading and writing overwrites the bytes in place, where a plain output stream
    // would empty the file first. "first" and "other" have five letters each, so the size stays
    // the same.
    std::ofstream(file, std::ios::in | std::ios::out) << R"({"filterDirURL": "other"})";
    std::filesystem::last_write_time(file, modified);
    EXPECT_EQ(readOnce(database, "filterDirURL").snapshot->value(), "first");
    // This location was not asked for before, yet it too is answered from the document already
    // parsed, where it is missing and so reads as null.
    EXPECT_EQ(readOnce(database, "makeupDirURL").snapshot->value(), nullptr);

    // The size is still the same, so the new time alone makes the source read the file again.
    std::filesystem::last_write_time(file, modified + std::chrono::seconds(1));
    EXPECT_EQ(readOnce(database, "filterDirURL").snapshot->value(), "other");
    // This text differs from the last one in length as well.
    writeDocument(root.path(), R"({"filterDirURL": "a longer third value"})");
    EXPECT_EQ(readOnce(database, "filterDirURL").snapshot->value(), "a longer third value");
}

TEST_F(RealtimeDatabaseTest, PathsAreValidatedAndNormalised) {
    struct Case {
        const char* text;
        bool valid;
        const char* normalised;
    };
    // Extra slashes are dropped, so "/Makeup//lip/" becomes "Makeup/lip", and the empty path is
    // valid and means the root. A dot is refused anywhere in a path, which rules out "..", and so
    // are "#", brackets and line breaks.
    for (const auto& c : {Case{"Makeup/lip", true, "Makeup/lip"}, Case{"/Makeup//lip/", true, "Makeup/lip"},
                          Case{"", true, ""}, Case{"Soft Pink", true, "Soft Pink"}, Case{"a/../b", false, ""},
                          Case{"a.b", false, ""}, Case{"a#b", false, ""}, Case{"a[0]", false, ""},
                          Case{"a\nb", false, ""}}) {
        SCOPED_TRACE(c.text);
        const auto path = DatabasePath::parse(c.text);
        ASSERT_EQ(path.ok(), c.valid);
        if (c.valid) {
            EXPECT_EQ(path->text(), c.normalised);
        }
    }
    Database database(std::make_shared<DocumentFileSource>(writeDocument(root.path(), "{}")));
    // The refusal arrives through the callback like other errors. It has to be told apart from a
    // missing value, which in this empty document would be a snapshot without an error.
    const auto result = readOnce(database, "Makeup/../secret");
    ASSERT_TRUE(result.error);
    EXPECT_NE(result.error->message.find("invalid database path"), std::string::npos);
}

TEST_F(RealtimeDatabaseTest, ObserversHearTheFirstValueAndEachChangeUntilRemoved) {
    test::JsonDocumentServer server(sampleDocument());
    Database database = Database::forURL(server.url()).value();
    // Refreshing every 0.02 seconds keeps the waits below short.
    database.setRefreshInterval(0.02);
    std::vector<DatabaseValue> events;
    const auto reference = database.reference().child("filterDirURL");
    const ObserverHandle handle = reference.observe([&](const DataSnapshot& snapshot) { events.push_back(snapshot.value()); });
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return events.size() == 1; }, 10));

    // Refreshes that find the same value say nothing.
    const int before = server.requests();
    // Three more requests show that refreshes did take place. A check made at once would pass even
    // if each refresh repeated the value.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return server.requests() >= before + 3; }, 10));
    EXPECT_EQ(events.size(), 1u);

    auto changed = sampleDocument();
    changed["filterDirURL"] = "https://content.example.com/Filters2";
    server.setDocument(changed);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return events.size() == 2; }, 10));
    EXPECT_EQ(events[1], "https://content.example.com/Filters2");

    reference.removeObserver(handle);
    // Going back to the first document gives an observer that was still registered a change to
    // report.
    server.setDocument(sampleDocument());
    // A refresh already under way on the database's queue may still ask the server.
    core::DispatchQueue::named(Database::queueLabel).sync([] {});
    // Read only after the queue has drained, so that a request already under way is not taken for
    // a new one.
    const int afterRemoval = server.requests();
    // Long enough for about seven refreshes at 0.02 seconds each, had they gone on.
    core::RunLoop::runFor(0.15);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(server.requests(), afterRemoval) << "nothing is observed any more";
}

TEST_F(RealtimeDatabaseTest, AnObserverHearsThePersistedCopyFirst) {
    test::JsonDocumentServer server(sampleDocument());
    Database database = Database::forURL(server.url()).value();
    database.setPersistenceEnabled(true);
    // Stores the old list in the persisted copy. The server's document changes afterwards, so the
    // two events differ and their order can be checked.
    ASSERT_FALSE(readOnce(database, "Accessories").error);
    auto changed = sampleDocument();
    changed["Accessories"] = DatabaseValue::array();
    server.setDocument(changed);

    std::vector<DatabaseValue> events;
    database.reference().child("Accessories").observe([&](const DataSnapshot& s) { events.push_back(s.value()); });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return events.size() == 2; }, 10));
    EXPECT_EQ(events[0], sampleDocument()["Accessories"]);
    EXPECT_EQ(events[1], DatabaseValue::array());
    // The callback refers to the local vector, so it has to be removed before the vector goes out
    // of scope.
    database.reference().child("Accessories").removeAllObservers();
}

TEST_F(RealtimeDatabaseTest, ThePersistedCopyKeepsTheNewestValueOfEachLocation) {
    const auto file = core::Paths::caches() / "copy.json";
    const auto path = [](const char* text) { return DatabasePath::parse(text).value(); };
    {
        // This cache is gone at the end of the block, so the one opened after it has only the file
        // to read from.
        DatabaseCache cache(file);
        cache.store(path("Makeup"), DatabaseValue::parse(R"({"lip": {"Matte": 1}, "hair": 2})"));
        // Replaces the whole value at /Makeup/lip instead of merging into it: "Matte" goes and
        // "Glossy" takes its place, also when /Makeup is looked up.
        cache.store(path("Makeup/lip"), DatabaseValue::parse(R"({"Glossy": 3})"));
        // Storing null records that nothing is there. "hair" disappears from /Makeup, while a
        // lookup of /Makeup/hair gives null and not the empty optional of a location never read.
        cache.store(path("Makeup/hair"), nullptr);
    }
    DatabaseCache reopened(file);
    EXPECT_EQ(reopened.lookup(path("Makeup/lip")), DatabaseValue::parse(R"({"Glossy": 3})"));
    EXPECT_EQ(reopened.lookup(path("Makeup")), DatabaseValue::parse(R"({"lip": {"Glossy": 3}})"));
    EXPECT_EQ(reopened.lookup(path("Makeup/hair")), DatabaseValue());  // known to be missing
    EXPECT_EQ(reopened.lookup(path("Tutorial")), std::nullopt);        // never read

    // Replaces the whole file. A damaged copy costs the stored values and a warning, but the cache
    // stays usable.
    std::ofstream(file) << "not json";
    core::ConsoleCapture console;
    EXPECT_EQ(DatabaseCache(file).lookup(path("Makeup")), std::nullopt);
    EXPECT_TRUE(console.contains("is unreadable, starting empty"));
}

// A persisted copy that is not a regular file is refused at once, and the database starts empty.
TEST_F(RealtimeDatabaseTest, APersistedCopyThatIsNotARegularFileIsRefusedAtOnce) {
    const auto zeros = core::Paths::caches() / "zeros.json", fifo = core::Paths::caches() / "fifo.json";
    std::filesystem::create_directories(core::Paths::caches());
    // Reading /dev/zero never reaches an end, and opening a FIFO for reading normally waits for a
    // writer. Either would hang a cache that opened its file without looking at what kind it is.
    std::filesystem::create_symlink("/dev/zero", zeros);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& file : {zeros, fifo}) {
        SCOPED_TRACE(file.string());
        core::ConsoleCapture console;
        EXPECT_EQ(DatabaseCache(file).lookup(DatabasePath::parse("Makeup").value()), std::nullopt);
        EXPECT_TRUE(console.contains("is unreadable, starting empty"));
        EXPECT_TRUE(console.contains("is not a regular file"));
    }
}

// A copy that cannot be written (a read-only home, while the observers refresh every second) is
// said once, not at every value stored, and again only after a write went through.
TEST_F(RealtimeDatabaseTest, APersistedCopyThatCannotBeWrittenIsSaidOnceUntilAWriteSucceeds) {
    const auto folder = core::Paths::caches() / "copies";
    std::filesystem::create_directories(folder);
    DatabaseCache cache(folder / "copy.json");
    const auto path = DatabasePath::parse("Makeup").value();
    core::ConsoleCapture console;
    // Counts the warnings since the capture began, over both rounds, because the test is about how
    // often the warning comes and not only whether it does.
    const auto warnings = [&] {
        const auto lines = console.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("RealtimeDatabase:: could not write the persisted copy") != std::string::npos;
        });
    };
    // In each round three stores fail and give one warning between them, and then a store
    // succeeds, which allows the next failure to be reported. The total is therefore 1 after the
    // first round's failures and 2 after the second's, the same as the round's number.
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        {
            test::ScopedReadOnlyFolder readOnly(folder);
            for (int value = 0; value < 3; ++value) cache.store(path, value);
        }
        EXPECT_EQ(warnings(), round);
        cache.store(path, round);
        // A new cache reads the file itself, so this proves that the value reached the disk and
        // not just the first cache's memory.
        EXPECT_EQ(DatabaseCache(folder / "copy.json").lookup(path), DatabaseValue(round)) << "written again";
    }
    EXPECT_EQ(warnings(), 2);
}

TEST_F(RealtimeDatabaseTest, SourcesAreMadeFromTheirURLs) {
    const auto document = writeDocument(root.path(), R"({"a": 1})");
    // A folder's URL leads to the "database.json" inside it, which the identity shows.
    const auto fromFolder = DatabaseSource::fromURL(fileURL(root.path()));
    ASSERT_TRUE(fromFolder);
    EXPECT_EQ((*fromFolder)->identity(), document.string());
    // The slash at the end of the base is not doubled, the space becomes "%20" and ".json" follows
    // the last key. The root has no key, so only "/.json" is added.
    EXPECT_EQ(HttpDatabaseSource("http://127.0.0.1:9/db/").urlFor(DatabasePath::parse("Makeup/Soft Pink").value()),
              "http://127.0.0.1:9/db/Makeup/Soft%20Pink.json");
    EXPECT_EQ(HttpDatabaseSource("http://127.0.0.1:9").urlFor(DatabasePath()), "http://127.0.0.1:9/.json");
    // Refused in turn for a scheme that is not supported, an empty host, no URL form at all and a
    // user name before the host.
    for (const char* bad : {"ftp://example.com/db", "http:///db", "not a url", "https://user@example.com/"})
        EXPECT_FALSE(DatabaseSource::fromURL(bad)) << bad;
}

}  // namespace
}  // namespace pellix::cloud
