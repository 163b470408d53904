/*
 * Pins down what reaches the analytics client when an event or a screen is tagged. One half calls
 * the normalising and UTF-16 counting functions directly with text at the edges of the length
 * limit. The other half tags through EventTracker and reads back the lines recorded in the event
 * file, together with what was printed to the console. That half depends on the fixture, which
 * names the event file and restores the build settings that the simulator test changes.
 */
#include "services/EventTracker.hpp"

#include <gtest/gtest.h>

#include "platform/core/Console.hpp"
#include "services/AnalyticsText.hpp"
#include "tests/services/AnalyticsFixture.hpp"

namespace pellix {
namespace {

// The two lengths around the limit: a value of 40 units passes whole, and a longer one is cut to
// 39.
const std::string k39(39, 'a');
const std::string k40(40, 'a');
const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
const std::string kAcute = "\xC3\xA9";          // U+00E9, one unit in two bytes

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(EventTrackerTest, NormalisesAttributes) {
    struct Case {
        const char* what;
        EventAttributes attributes;
        EventAttributes expected;
    };
    // Twenty-one emoji make 42 units, and a cut at 39 would fall inside the twentieth pair, so 19
    // emoji (38 units) remain. With one "a" in front, the nineteenth emoji ends exactly on unit 39
    // and stays.
    const Case cases[] = {
        {"blanks in keys and values", {{"screen name", "home start new"}}, {{"screen_name", "home_start_new"}}},
        {"only U+0020 is a blank", {{"a\tb", "c\nd"}}, {{"a\tb", "c\nd"}}},
        {"40 units stay whole", {{"v", k40}}, {{"v", k40}}},
        {"41 units keep 39", {{"v", k40 + "b"}}, {{"v", k39}}},
        {"cut before the blanks are replaced", {{"v", k39 + " tail"}}, {{"v", k39}}},
        {"a blank before the cut still becomes _", {{"v", "a b" + k40}}, {{"v", "a_b" + std::string(36, 'a')}}},
        {"counted in UTF-16 units, not bytes", {{"v", repeated(kAcute, 40)}}, {{"v", repeated(kAcute, 40)}}},
        {"41 two-byte characters keep 39", {{"v", repeated(kAcute, 41)}}, {{"v", repeated(kAcute, 39)}}},
        {"20 emoji are 40 units", {{"v", repeated(kEmoji, 20)}}, {{"v", repeated(kEmoji, 20)}}},
        {"a pair is never split", {{"v", repeated(kEmoji, 21)}}, {{"v", repeated(kEmoji, 19)}}},
        {"a pair ending on unit 39 stays", {{"v", "a" + repeated(kEmoji, 20)}}, {{"v", "a" + repeated(kEmoji, 19)}}},
        {"keys are never cut", {{k40 + k40, "x"}}, {{k40 + k40, "x"}}},
        {"colliding keys keep the last enumerated", {{"screen name", "first"}, {"screen_name", "second"}},
         {{"screen_name", "second"}}},
        {"a missing dictionary is an empty one", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::ConsoleCapture console;
        const EventAttributes original = c.attributes;
        EXPECT_EQ(EventTracker::getModifiedDictionaryForAttributes(c.attributes), c.expected);
        EXPECT_EQ(c.attributes, original) << "the caller's dictionary is not changed";
        // Each call prints one line, even for an empty dictionary.
        EXPECT_EQ(console.lines().size(), 1u);
        EXPECT_TRUE(console.contains("EventTracker: "));
    }
}

TEST(EventTrackerTest, CountsUtf16UnitsOfMalformedTextWithoutReadingPastIt) {
    EXPECT_EQ(utf16Length("\xC3"), 1u);                 // a lead byte with nothing after it
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the \x9F escape. Its four bytes count as four units.
    EXPECT_EQ(utf16Length("\xF0\x9F" "ab"), 4u);        // a broken pair: each byte on its own
    // Two units for the emoji and one for each of the other characters.
    EXPECT_EQ(utf16Length(kEmoji + kAcute + "a"), 4u);
    // Each stray byte counts as one unit, so 45 of them are over the limit and 39 remain.
    EXPECT_EQ(clippedForAnalytics(std::string(45, '\xFF')), std::string(39, '\xFF'));
}

class EventDeliveryTest : public test::AnalyticsFixture {};

TEST_F(EventDeliveryTest, EachOperationHandsTheAnalyticsClientWhatItShould) {
    struct Case {
        const char* what;
        std::function<void()> tag;
        nlohmann::json expected;  // the recorded line without its time
        bool printsAttributes;
    };
    const EventAttributes launch{{"launch no", "1"}, {"source", "direct open"}};
    const nlohmann::json launchParams{{"launch_no", "1"}, {"source", "direct_open"}};
    // The recorded line is compared as a whole, so an extra key fails the test. That separates a
    // name sent alone, which has no "params" key, from an empty dictionary, which is recorded as
    // an empty object. Event names have their blanks replaced, while a screen's name travels as a
    // parameter value and keeps them.
    const Case cases[] = {
        {"name only", [] { EventTracker::tagEvent("App launched"); }, {{"name", "App_launched"}}, false},
        {"name and attributes", [&] { EventTracker::tagEvent("App launched", launch); },
         {{"name", "App_launched"}, {"params", launchParams}}, true},
        {"customer value is not sent", [&] { EventTracker::tagEvent("App launched", launch, 2.5); },
         {{"name", "App_launched"}, {"params", launchParams}}, true},
        {"no attributes send an empty dictionary", [] { EventTracker::tagEvent("Clicked", {}); },
         {{"name", "Clicked"}, {"params", nlohmann::json::object()}}, true},
        {"screens keep their name as it is", [] { EventTracker::tagScreen("home screen"); },
         {{"name", "screen_view"}, {"params", {{"screen_name", "home screen"}}}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case without the lines of the one before, so exactly one event is expected
        // below.
        std::filesystem::remove(*cloud::Analytics::eventFile());
        core::ConsoleCapture console;
        c.tag();
        auto events = test::recordedEvents();
        ASSERT_EQ(events.size(), 1u);
        // The time differs from run to run and cannot be part of the expected line.
        events[0].erase("ts");
        EXPECT_EQ(events[0], c.expected);
        EXPECT_EQ(console.contains("EventTracker: "), c.printsAttributes);
    }
}

TEST_F(EventDeliveryTest, ASimulatorBuildRecordsAndPrintsNothing) {
    AnalyticBuildSettings simulator;
    simulator.simulatorBuild = true;
    AnalyticConfig::setBuildSettings(simulator);

    core::ConsoleCapture console;
    EventTracker::tagEvent("App launched");
    EventTracker::tagEvent("App launched", {{"launch no", "1"}});
    EventTracker::tagEvent("App launched", {{"launch no", "1"}}, 1);
    EventTracker::tagScreen("home");
    EXPECT_TRUE(test::recordedEvents().empty());
    // Stricter than the check in the test above: no line at all may appear, whatever its prefix.
    EXPECT_TRUE(console.lines().empty());
}

}  // namespace
}  // namespace pellix
