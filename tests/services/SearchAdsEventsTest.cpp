/*
 * Feeds scripted attribution details or errors to the search-ads tracker and checks the event it
 * records and the lines it prints. A client that replies within the call lets most tests look at
 * the results as soon as the tracking call returns. The shared instance uses its own client
 * instead, so that test waits for the console. The key lookup is tested directly, with no client
 * or fixture.
 */
#include "services/SearchAdsEvents.hpp"

#include <gtest/gtest.h>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/services/AnalyticsFixture.hpp"

namespace pellix {
namespace {

// Answers every request at once with what the test gave it.
class ScriptedSearchAdsClient final : public cloud::SearchAdsClient {
public:
    explicit ScriptedSearchAdsClient(core::Result<nlohmann::ordered_json> answer) : answer_(std::move(answer)) {}
    // The handler runs before this returns, so callers need no run loop to see the outcome.
    void requestAttributionDetails(DetailsHandler handler) override { handler(answer_); }

private:
    core::Result<nlohmann::ordered_json> answer_;
};

class SearchAdsEventsTest : public test::AnalyticsFixture {
protected:
    static SearchAdsEvents answering(core::Result<nlohmann::ordered_json> answer) {
        return SearchAdsEvents(std::make_shared<ScriptedSearchAdsClient>(std::move(answer)));
    }
};

TEST_F(SearchAdsEventsTest, TagsTheFirstEntryOfDetailsThatCarryTheAttributionFlag) {
    struct Case {
        const char* what;
        // Ordered, because the first entry counts and plain nlohmann::json sorts its keys:
        // "Version3.1" would then come before "status", and the case that stops at a first entry
        // of "ok" would test nothing.
        nlohmann::ordered_json details;
        std::optional<nlohmann::json> params;  // none: no "Search ad" event
        // Kept apart from params, since details without the attribution flag are printed but not
        // tagged.
        bool printsParams;
    };
    using J = nlohmann::ordered_json;
    // The flag decides whether to tag, the first entry what to tag: with "x-y" in A and the flag
    // in B, the event carries only x_y, its number 1 turned into the text "1".
    const Case cases[] = {
        {"keys get underscores, values blanks only through the tracker",
         J{{"Version3.1", J{{"iad-attribution", "true"}, {"iad-campaign-id", "1234"}, {"iad-keyword", "photo editor"}}}},
         nlohmann::json{{"iad_attribution", "true"}, {"iad_campaign_id", "1234"}, {"iad_keyword", "photo_editor"}}, true},
        {"an attribution of false is still tagged", J{{"Version3.1", J{{"iad-attribution", "false"}}}},
         nlohmann::json{{"iad_attribution", "false"}}, true},
        {"the flag may sit in a later entry", J{{"A", J{{"x-y", 1}}}, {"B", J{{"iad-attribution", "true"}}}},
         nlohmann::json{{"x_y", "1"}}, true},
        {"no attribution flag, no event", J{{"Version3.1", J{{"iad-org-name", "Maker"}}}}, std::nullopt, true},
        {"a first entry that is no dictionary stops", J{{"status", "ok"}, {"Version3.1", J{{"iad-attribution", "true"}}}},
         std::nullopt, false},
        {"empty details", J::object(), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the events of the case before, so that the count of 0 or 1 belongs to this case
        // alone.
        std::filesystem::remove(*cloud::Analytics::eventFile());
        core::ConsoleCapture console;
        answering(c.details).trackSearchAdAttributes();

        const auto events = test::recordedEvents();
        // An assertion, not an expectation, since events[0] is read next and must exist.
        ASSERT_EQ(events.size(), c.params ? 1u : 0u);
        if (c.params) {
            EXPECT_EQ(events[0]["name"], "Search_ad");
            EXPECT_EQ(events[0]["params"], *c.params);
        }
        EXPECT_EQ(console.contains("PARAMS "), c.printsParams);
        EXPECT_EQ(console.contains("SearchAds Attribution : "), c.printsParams);
    }
}

TEST_F(SearchAdsEventsTest, LoggingOffSilencesTheErrorAndTheDetailsButNotTheParameters) {
    const nlohmann::ordered_json details{{"Version3.1", {{"iad-attribution", "true"}}}};
    struct Case {
        bool logging;
        core::Result<nlohmann::ordered_json> answer;
        std::vector<std::string> printed;
        std::vector<std::string> silent;
    };
    // With logging on, an error prints its place and reason, but no parameters, as there are no
    // details. With logging off the same error is silent, while good details still print their
    // "PARAMS " line and lose only the attribution line.
    const Case cases[] = {
        {true, core::Error{"no network"}, {"trackSearchAdAttributes", " at ", " : no network"}, {"PARAMS"}},
        {false, core::Error{"no network"}, {}, {"no network"}},
        {false, details, {"PARAMS "}, {"SearchAds Attribution"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logging);
        auto events = answering(c.answer);
        // A setter in spite of its name. It must come before the tracking call; the test above
        // never calls it and still expects the attribution line, so logging starts out on.
        events.shouldLogging(c.logging);
        core::ConsoleCapture console;
        events.trackSearchAdAttributes();
        for (const auto& text : c.printed) EXPECT_TRUE(console.contains(text)) << text;
        for (const auto& text : c.silent) EXPECT_FALSE(console.contains(text)) << text;
    }
}

TEST_F(SearchAdsEventsTest, OnThisPlatformTheAttributionIsUnavailableAndNothingIsTagged) {
    core::ConsoleCapture console;
    SearchAdsEvents::sharedInstance().trackSearchAdAttributes();
    // The answer may arrive later, so the events are looked at only once the message is there;
    // checked sooner, an empty list would prove nothing.
    EXPECT_TRUE(core::RunLoop::runUntil([&] { return console.contains("unavailable"); }, 5));
    EXPECT_TRUE(test::recordedEvents().empty());
}

TEST(SearchAdsGetValueForKeyTest, FindsTheKeyInTheFirstDictionaryValueHoldingIt) {
    using J = nlohmann::ordered_json;
    // The plain value of "a" is stepped over, and "b" wins over "c" because it comes first.
    EXPECT_EQ(SearchAdsEvents::getValueForKey(J{{"a", 1}, {"b", J{{"k", "x"}}}, {"c", J{{"k", "y"}}}}, "k"), J("x"));
    EXPECT_EQ(SearchAdsEvents::getValueForKey(J{{"b", J{{"k", nullptr}}}}, "k"), J(nullptr)) << "found, whatever the value";
    // Only dictionaries inside the outer one are searched, so a key of the outer one itself is not
    // found. An outer array gives nothing either, even if an element holds the key.
    EXPECT_EQ(SearchAdsEvents::getValueForKey(J{{"k", "top level"}}, "k"), std::nullopt);
    EXPECT_EQ(SearchAdsEvents::getValueForKey(J::array({J{{"k", 1}}}), "k"), std::nullopt);
}

}  // namespace
}  // namespace pellix
