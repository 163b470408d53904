/*
 * Checks how the build settings pick the cloud options file and how those settings are read from
 * JSON. The fixture tests install settings through the static AnalyticConfig, run configFirebase
 * and read the outcome back from CloudApp, so they work on process-wide state and the settings
 * must be in place before the configure call. The base fixture puts the earlier settings back
 * after each of them. The last two tests just load files, so they need no fixture.
 */
#include "services/AnalyticConfig.hpp"

#include <gtest/gtest.h>

#include "platform/cloud/CloudOptions.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "tests/services/AnalyticsFixture.hpp"

namespace pellix {
namespace {

class AnalyticConfigTest : public test::AnalyticsFixture {
protected:
    // Starts from default settings and replaces the whole set in force, so nothing carries over
    // from the case before.
    static void useBuild(const std::string& receipt, bool simulator) {
        AnalyticBuildSettings build;
        build.storeReceiptURL = receipt;
        build.simulatorBuild = simulator;
        build.testOptionsFile = "CloudOptions-Test.json";
        build.storeOptionsFile = "CloudOptions-Store.json";
        AnalyticConfig::setBuildSettings(build);
    }
};

TEST_F(AnalyticConfigTest, TheReceiptAndTheSimulatorSwitchChooseTheOptionsFile) {
    struct Case {
        std::string receipt;
        bool simulator;
        bool testFlight;
        const char* optionsFile;
        const char* analyticsFile;
    };
    // The receipt counts as a sandbox one when its last path component is exactly
    // "sandboxReceipt": a trailing slash is tolerated, the ending ".old" is not. The simulator row
    // gets the test options although it is not TestFlight, so either condition is enough to choose
    // them.
    const Case cases[] = {
        {"file:///opt/pellix/StoreKit/sandboxReceipt", false, true, "CloudOptions-Test.json", "analytics-test.jsonl"},
        {"file:///opt/pellix/StoreKit/sandboxReceipt/", false, true, "CloudOptions-Test.json", "analytics-test.jsonl"},
        {"file:///opt/pellix/StoreKit/receipt", false, false, "CloudOptions-Store.json", "analytics.jsonl"},
        {"file:///opt/pellix/StoreKit/sandboxReceipt.old", false, false, "CloudOptions-Store.json", "analytics.jsonl"},
        {"", false, false, "CloudOptions-Store.json", "analytics.jsonl"},
        {"", true, false, "CloudOptions-Test.json", "analytics-test.jsonl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receipt + (c.simulator ? " (simulator)" : ""));
        useBuild(c.receipt, c.simulator);
        EXPECT_EQ(AnalyticConfig::isTestFlightMode(), c.testFlight);
        EXPECT_EQ(AnalyticConfig::isSimulatorMode(), c.simulator);
        EXPECT_EQ(AnalyticConfig::optionsFileName(), c.optionsFile);

        AnalyticConfig::configFirebase();
        ASSERT_TRUE(cloud::CloudApp::options().has_value());
        EXPECT_EQ(cloud::CloudApp::options()->analyticsFile, c.analyticsFile);
    }
    EXPECT_TRUE(cloud::Database::database().isPersistenceEnabled());
}

TEST_F(AnalyticConfigTest, AMissingOptionsFileKeepsTheCurrentOptionsAndSaysSo) {
    AnalyticBuildSettings build;
    // The receipt and the simulator switch keep their defaults, which select the store file, so
    // this is the one name that matters here.
    build.storeOptionsFile = "NoSuchOptions.json";
    AnalyticConfig::setBuildSettings(build);

    core::ConsoleCapture console;
    AnalyticConfig::configFirebase();
    EXPECT_TRUE(console.contains("AnalyticConfig:: the options file \"NoSuchOptions.json\" is not in the bundle"));
    // This is the name SetUp configured, so finding it again shows that the failed lookup replaced
    // nothing.
    EXPECT_EQ(cloud::CloudApp::options()->analyticsFile, "events.jsonl");
}

TEST(AnalyticBuildSettingsTest, TheShippedBuildIsAStoreBuildWhoseOptionsFilesLoad) {
    const auto file = core::Bundle::path("AnalyticsBuild.json");
    ASSERT_TRUE(file.has_value());
    const auto build = AnalyticBuildSettings::load(*file);
    ASSERT_TRUE(build.ok()) << build.error();
    EXPECT_FALSE(build->simulatorBuild) << "a simulator build records no analytics at all";
    EXPECT_EQ(build->storeReceiptURL, "");
    for (const auto& name : {build->testOptionsFile, build->storeOptionsFile}) {
        SCOPED_TRACE(name);
        const auto options = core::Bundle::path(name);
        ASSERT_TRUE(options.has_value());
        const auto loaded = cloud::CloudOptions::load(*options);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(loaded->remoteConfigURL, "") << "no endpoint ships with the application";
    }
}

TEST(AnalyticBuildSettingsTest, AFileThatIsNotASettingsObjectIsRefused) {
    test::TempRoot root;
    const auto file = root.path() / "build.json";
    // In turn: valid JSON whose root is no object, an object with text where a boolean belongs,
    // and text that breaks off.
    for (const char* text : {"[]", "{\"simulatorBuild\": \"yes\"}", "{"}) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // load reads it.
        std::ofstream(file) << text;
        EXPECT_FALSE(AnalyticBuildSettings::load(file).ok());
    }
    EXPECT_FALSE(AnalyticBuildSettings::load(root.path() / "absent.json").ok());
}

}  // namespace
}  // namespace pellix
