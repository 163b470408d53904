/*
 * Drives remote configuration through a JSON document on disk: the fixture points the settings URL
 * at a file in a temporary directory, and the tests write that file, fetch it and activate the
 * result. A successful fetch only stages its values; activate() puts them in front of the defaults
 * and tells whether there was anything new. A refused document must leave both the staged and the
 * visible values alone. The options go through a static call, so SetUp sets them again before each
 * test of the fixture.
 */
#include "platform/cloud/RemoteConfig.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "platform/cloud/CloudOptions.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::cloud {
namespace {

struct FetchOutcome {
    RemoteConfigFetchStatus status;
    std::string error;
};

// Remote configuration served from a local file, the way a file:// settings URL is read.
class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        CloudOptions options;
        options.remoteConfigURL = "file://" + document.string();
        CloudApp::configure(options);
        // One default each of number, string and boolean: the type-mismatch cases below are
        // refused against these.
        config->setDefaults({{"switch", 1}, {"title", "Hello"}, {"enabled", true}});
    }

    // Opening truncates the file, so a second call replaces the document, and the temporary stream
    // closes at the end of the statement, before a fetch can read it.
    void serve(const std::string& text) const { std::ofstream(document) << text; }

    // Turns the handler's answer into a return value by blocking on a future, which also keeps
    // `done` alive while the handler refers to it. The handler has to be called exactly once: a
    // second set_value would throw. An expiration of 0 forces a read; nullopt picks the overload
    // that goes by the configured minimum interval.
    FetchOutcome fetch(std::optional<double> expirationDuration = 0) const {
        std::promise<FetchOutcome> done;
        auto handler = [&done](RemoteConfigFetchStatus status, const std::string& error) {
            done.set_value({status, error});
        };
        if (expirationDuration) config->fetch(*expirationDuration, handler);
        else config->fetch(handler);
        return done.get_future().get();
    }

    // Declared before `document`, whose initializer uses its path.
    test::TempRoot root;
    std::filesystem::path document = root.path() / "remote-config.json";
    // Created before SetUp configures the URL, so the URL has to be looked up when fetching.
    std::shared_ptr<RemoteConfig> config = RemoteConfig::create();
};

// A string counts as a number only if all of it parses: "1.5" gives 1.5, while "1abc" and " 1"
// give 0.
TEST(RemoteConfigValueTest, ReadsEachKindAsStringAndNumber) {
    struct Case {
        nlohmann::json value;
        std::string text;
        double number;
    };
    const Case cases[] = {
        {1, "1", 1},          {0.25, "0.25", 0.25}, {-3, "-3", -3},       {"2", "2", 2},
        {"1.5", "1.5", 1.5},  {"abc", "abc", 0},    {"1abc", "1abc", 0},  {" 1", " 1", 0},
        {"", "", 0},          {true, "true", 1},    {false, "false", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const RemoteConfigValue value(c.value);
        EXPECT_EQ(value.stringValue(), c.text);
        EXPECT_EQ(value.numberValue(), c.number);
    }
    EXPECT_EQ(RemoteConfigValue().stringValue(), "");
    EXPECT_EQ(RemoteConfigValue().numberValue(), 0);
}

TEST_F(RemoteConfigTest, DefaultsAnswerUntilFetchedValuesAreActivated) {
    EXPECT_EQ(config->configValue("switch").numberValue(), 1);
    EXPECT_EQ(config->configValue("unknown").stringValue(), "");

    serve(R"({"switch": 0, "title": "Spring sale", "extra": "new"})");
    const auto outcome = fetch();
    ASSERT_EQ(outcome.status, RemoteConfigFetchStatus::success) << outcome.error;
    EXPECT_EQ(config->configValue("switch").numberValue(), 1) << "fetched values wait for activation";

    EXPECT_TRUE(config->activate());
    EXPECT_EQ(config->configValue("switch").numberValue(), 0);
    EXPECT_EQ(config->configValue("title").stringValue(), "Spring sale");
    EXPECT_EQ(config->configValue("enabled").stringValue(), "true") << "keys not fetched fall back to defaults";
    // The union of both sources: "extra" was only fetched, "enabled" is only a default.
    EXPECT_EQ(config->allKeys(), (std::vector<std::string>{"enabled", "extra", "switch", "title"}));
    EXPECT_FALSE(config->activate()) << "nothing new to activate";
}

// The cases share one config, so a value staged by any refused document would show up as a true
// activate().
TEST_F(RemoteConfigTest, AFailedFetchChangesNothingAndSaysWhy) {
    struct Case {
        const char* what;
        std::optional<std::string> document;  // none: the file is missing
        const char* error;
    };
    const Case cases[] = {
        {"missing document", std::nullopt, "failed"},
        {"malformed JSON", R"({"switch": 0,)", "not valid JSON"},
        {"not an object", R"([1, 2])", "not a JSON object"},
        {"nested value", R"({"switch": {"on": 1}})", "\"switch\" is not a string, number or boolean"},
        {"null value", R"({"other": null})", "\"other\" is not a string, number or boolean"},
        {"string for a number", R"({"switch": "0"})", "\"switch\" is not of its default's type"},
        {"number for a string", R"({"title": 5})", "\"title\" is not of its default's type"},
        {"number for a boolean", R"({"enabled": 0})", "\"enabled\" is not of its default's type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case finds no file here; remove() then just returns false.
        std::filesystem::remove(document);
        if (c.document) serve(*c.document);
        const auto outcome = fetch();
        EXPECT_EQ(outcome.status, RemoteConfigFetchStatus::failure);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        EXPECT_FALSE(config->activate());
        EXPECT_EQ(config->configValue("switch").numberValue(), 1);
    }
}

TEST_F(RemoteConfigTest, WithoutASettingsURLAFetchFails) {
    CloudApp::configure(CloudOptions{});
    const auto outcome = fetch();
    EXPECT_EQ(outcome.status, RemoteConfigFetchStatus::failure);
    EXPECT_NE(outcome.error.find("no remote configuration URL"), std::string::npos);
}

TEST_F(RemoteConfigTest, AFetchWithinTheMinimumIntervalReusesTheLastOne) {
    config->setConfigSettings({.minimumFetchInterval = 3600});
    serve(R"({"switch": 5})");
    ASSERT_EQ(fetch(std::nullopt).status, RemoteConfigFetchStatus::success);
    // Without this the staged 5 would still be waiting, and the activate() after the second fetch
    // would return true.
    config->activate();

    serve(R"({"switch": 6})");
    EXPECT_EQ(fetch(std::nullopt).status, RemoteConfigFetchStatus::success);
    EXPECT_FALSE(config->activate()) << "answered from the last fetch, the document was not read";
    EXPECT_EQ(config->configValue("switch").numberValue(), 5);

    ASSERT_EQ(fetch(0).status, RemoteConfigFetchStatus::success) << "an expiration of 0 always fetches";
    config->activate();
    EXPECT_EQ(config->configValue("switch").numberValue(), 6);
}

TEST_F(RemoteConfigTest, DefaultsFileIsReadOrRefused) {
    const auto file = root.path() / "defaults.json";
    std::ofstream(file) << R"({"a": 1, "b": "two"})";
    const auto loaded = config->setDefaultsFromFile(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(*loaded, 2u);
    // The file's defaults replace the fixture's three instead of being merged with them.
    EXPECT_EQ(config->allKeys(), (std::vector<std::string>{"a", "b"}));

    std::ofstream(file) << R"({"a": [1]})";
    EXPECT_FALSE(config->setDefaultsFromFile(file).ok());
    EXPECT_FALSE(config->setDefaultsFromFile(root.path() / "absent.json").ok());
    EXPECT_EQ(config->allKeys(), (std::vector<std::string>{"a", "b"})) << "a refused file keeps the defaults";
}

}  // namespace
}  // namespace pellix::cloud
