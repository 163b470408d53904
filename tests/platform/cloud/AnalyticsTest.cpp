/*
 * Follows analytics events from logEvent to lines of JSON in a file, which recordedEvents reads
 * back and parses. The fixture configures the file's name before each test under a temporary root.
 * The tests cover the choice of file, text that is not UTF-8, writes cut short, a lock held by
 * another program, the end of the process and many threads at once. Events that meet a locked file
 * wait on a named dispatch queue, and the tests hold or drain that queue to fix the order of
 * steps.
 */
#include "platform/cloud/Analytics.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "platform/cloud/CloudOptions.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "tests/platform/cloud/AnalyticsEvents.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/HeldFileLock.hpp"
#include "tests/support/HeldQueue.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::cloud {
namespace {

// The options are set through a static call and so outlast a test. SetUp sets them again each
// time, which lets a test configure something else without disturbing the next one.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { useEventFile("events.jsonl"); }
    static void useEventFile(const std::string& name) {
        CloudOptions options;
        options.analyticsFile = name;
        CloudApp::configure(options);
    }
    test::TempRoot root;
};

TEST_F(AnalyticsTest, WritesOneJsonLinePerEventWithTypedParameters) {
    Analytics::logEvent("App_launched", {{"source", "direct open"}, {"launch_no", std::int64_t{3}}, {"ratio", 0.5}});
    Analytics::logEvent("Plain");

    EXPECT_EQ(*Analytics::eventFile(), core::Paths::documents() / "events.jsonl");
    const auto events = test::recordedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "App_launched");
    // nlohmann::json keeps object keys sorted, so this compares names, values and types but not
    // the order in which the parameters were written.
    EXPECT_EQ(events[0]["params"], (nlohmann::json{{"launch_no", 3}, {"ratio", 0.5}, {"source", "direct open"}}));
    EXPECT_TRUE(events[0]["ts"].is_number());
    EXPECT_EQ(events[1]["name"], "Plain");
    // Without parameters the key is left out altogether, while an empty set of parameters gives an
    // empty object, as the next test checks.
    EXPECT_FALSE(events[1].contains("params"));
}

TEST_F(AnalyticsTest, EmptyParametersAreSentAsAnEmptyObject) {
    Analytics::logEvent("Clicked", AnalyticsParameters{});
    const auto events = test::recordedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["params"], nlohmann::json::object());
}

TEST_F(AnalyticsTest, WithoutAnAnalyticsFileSettingEventsGoToTheDefaultFile) {
    CloudApp::configure(CloudOptions{});
    Analytics::logEvent("Screen");
    EXPECT_TRUE(std::filesystem::exists(core::Paths::documents() / "analytics.jsonl"));
}

TEST_F(AnalyticsTest, AFileSettingThatIsNotAPlainNameIsRefusedAndSaidSo) {
    for (const std::string name : {"../escaped.jsonl", "sub/events.jsonl", "..", "back\\slash"}) {
        SCOPED_TRACE(name);
        useEventFile(name);
        core::ConsoleCapture console;
        Analytics::logEvent("Screen");
        // The refusal shows in two ways: eventFile() holds an error instead of a path, and
        // logEvent warns on the console and carries on.
        EXPECT_FALSE(Analytics::eventFile().ok());
        EXPECT_TRUE(console.contains("Analytics:: event \"Screen\" not recorded"));
    }
    EXPECT_FALSE(std::filesystem::exists(root.path() / "escaped.jsonl"));
}

TEST_F(AnalyticsTest, TextThatIsNotUtf8StillRecordsTheEvent) {
    // The byte 0xFF cannot occur in UTF-8, and a JSON string cannot carry it as it is.
    Analytics::logEvent("Clicked", {{"button", std::string("bad \xff byte")}});
    const auto events = test::recordedEvents();
    ASSERT_EQ(events.size(), 1u);
    // The bytes EF BF BD are U+FFFD, the replacement character, so only the bad byte is lost and
    // the text around it stays.
    EXPECT_EQ(events[0]["params"]["button"], "bad \xEF\xBF\xBD byte");
}

TEST_F(AnalyticsTest, AWriteCutShortByAFullDiskLeavesEveryLineWhole) {
    Analytics::logEvent("First");
    const auto file = Analytics::eventFile().value();
    {
        // The padding alone is 100 bytes, so the write can begin within the ten bytes of room but
        // cannot finish. The limit ends with this block, before the file is written again.
        test::ScopedFileSizeLimit full(std::filesystem::file_size(file) + 10);  // room for a part of the next line
        core::ConsoleCapture console;
        Analytics::logEvent("Lost", {{"padding", std::string(100, 'x')}});
        EXPECT_TRUE(console.contains("Analytics:: event \"Lost\" not recorded"));
    }
    // A line a crash left unfinished is closed before the next one.
    std::ofstream(file, std::ios::app) << R"({"name": "Broken)";
    Analytics::logEvent("Second");

    std::ifstream in(file);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a broken line parses to a discarded value instead of
        // throwing, so the loop can list it and go on.
        const auto event = nlohmann::json::parse(line, nullptr, false);
        names.push_back(event.is_discarded() ? "(unreadable)" : event["name"].get<std::string>());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"First", "(unreadable)", "Second"}));
}

// Another program holding the file's lock (`flock FILE sleep 15`) keeps no caller waiting: the
// events are appended once the lock goes, in the order they came, also when the lock goes before
// those that waited for it are written.
TEST_F(AnalyticsTest, EventsThatFindTheFileLockedByAnotherProgramWaitOffTheCallerAndKeepTheirOrder) {
    // Creates the file, so that there is something to lock.
    Analytics::logEvent("First");
    auto& queue = core::DispatchQueue::named(Analytics::queueLabel);
    {
        test::HeldFileLock held(Analytics::eventFile().value());
        ASSERT_TRUE(held.held());
        // With the queue held, "Second" stays unwritten even after the lock is released below.
        test::HeldQueue waiting(queue);
        Analytics::logEvent("Second");
        EXPECT_EQ(test::recordedEvents().size(), 1u);
        held.release();
        // The lock is free by now, but "Second" still waits in the queue. Appending "Third"
        // directly would put it ahead, so it has to queue as well.
        Analytics::logEvent("Third");
        EXPECT_EQ(test::recordedEvents().size(), 1u) << "the event that waited goes first";
        waiting.release();
        // The empty block runs after the work queued before it, so both events are in the file
        // once this returns.
        queue.sync([] {});
        EXPECT_FALSE(held.releasedByFailsafe()) << "the caller waited for the lock";
    }
    Analytics::logEvent("Fourth");
    std::vector<std::string> names;
    for (const auto& event : test::recordedEvents()) names.push_back(event["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Second", "Third", "Fourth"}));
}

// The process's end does not wait for another program's lock on the file: the events still waiting
// for it are not written, and a warning says how many and why. Nothing is said when none waits.
TEST_F(AnalyticsTest, AnEndWhileEventsWaitForTheLockSaysHowManyWereNotWrittenAndWhy) {
    Analytics::logEvent("First");
    const auto file = Analytics::eventFile().value();
    // Runs the step for the process's end and returns the last console line it gave, or an empty
    // string if it gave none. Each call captures afresh, so an earlier warning is not seen again.
    const auto said = [] {
        core::ConsoleCapture console;
        Analytics::processEnds();
        const auto lines = console.lines();
        return lines.empty() ? std::string() : lines.back();
    };
    EXPECT_EQ(said(), "");
    {
        test::HeldFileLock held(file);
        ASSERT_TRUE(held.held());
        Analytics::logEvent("Second");
        EXPECT_EQ(said(), "Analytics:: 1 event was not written: another program holds " + file.string() + " locked");
        Analytics::logEvent("Third");
        // The first call left "Second" waiting, so "Third" makes the count two. Both are written
        // once the lock goes, which gives three lines with "First".
        EXPECT_EQ(said(), "Analytics:: 2 events were not written: another program holds " + file.string() + " locked");
        held.release();
        core::DispatchQueue::named(Analytics::queueLabel).sync([] {});
        EXPECT_FALSE(held.releasedByFailsafe()) << "the end waited for the lock";
    }
    EXPECT_EQ(said(), "");
    EXPECT_EQ(test::recordedEvents().size(), 3u);
}

// Six threads with 40 events each must leave 240 different pairs of thread and index. A lost event
// leaves the set short, and a line mixed with another would fail to parse in recordedEvents. The
// padding makes the lines long, which gives mixing more chance to show.
TEST_F(AnalyticsTest, EventsFromManyThreadsEachArriveWhole) {
    constexpr int kThreads = 6;
    constexpr int kEventsEach = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEventsEach; ++i)
                Analytics::logEvent("Feature_used", {{"thread", std::int64_t{t}}, {"index", std::int64_t{i}},
                                                     {"padding", std::string(200, 'x')}});
        });
    for (auto& thread : threads) thread.join();

    std::set<std::pair<int, int>> seen;
    for (const auto& event : test::recordedEvents())
        seen.emplace(event["params"]["thread"].get<int>(), event["params"]["index"].get<int>());
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEventsEach));
}

}  // namespace
}  // namespace pellix::cloud
