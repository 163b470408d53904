/*
 * Checks how a manager answers ad switches from bundled defaults and from a configuration document
 * fetched over real HTTP. The fixture points the cloud app at a local server; a test sets what
 * that server replies, refreshes, then reads the switches, the console or the recorded events. The
 * reply crosses from the test's thread to the server's under a mutex, and the fetch's result comes
 * back through a promise. The RemoteConfigSwitchTest cases need no server: they put values
 * straight into the service as defaults.
 */
#include "services/RemoteConfigManager.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/services/AnalyticsFixture.hpp"

namespace pellix {
namespace {

// The raw JSON bodies in the tests spell these two names out again, so a renamed key has to change
// there as well.
constexpr const char* kLaunchKey = "sorvane_ad_fullscreen_launch";
constexpr const char* kCreateNewKey = "sorvane_ad_fullscreen_createnew";

// Serves the remote configuration document on 127.0.0.1; stops when it goes out of scope.
class ConfigServer {
public:
    // Binding comes before the thread starts, so the port is known as soon as the constructor
    // ends. The wait for is_running() matters to stop(): a stop that came before listening began
    // could go unnoticed and leave join() waiting.
    ConfigServer() {
        server_.Get("/config.json", [this](const httplib::Request&, httplib::Response& response) {
            // Atomic because the handler runs on the server's threads while the test reads and
            // resets the count.
            ++requests;
            // Body and status are read under one lock, so a reply never pairs the new body with
            // the old status.
            std::lock_guard lock(mutex_);
            response.status = status_;
            response.set_content(body_, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~ConfigServer() { stop(); }

    void serve(std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        status_ = status;
    }
    void stop() {
        server_.stop();
        // A test may stop the server itself and the destructor then stops it again; joinable()
        // keeps the second call from joining a finished thread.
        if (thread_.joinable()) thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config.json"; }

    std::atomic<int> requests{0};

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::string body_ = "{}";
    int status_ = 200;
};

class RemoteConfigManagerTest : public test::AnalyticsFixture {
protected:
    // The members are already built when this runs, so the URL, with its port, reaches the service
    // through configure() and not through its creation. It has to be set before the first refresh.
    void SetUp() override {
        AnalyticsFixture::SetUp();
        cloud::CloudOptions options;
        options.analyticsFile = "events.jsonl";
        options.remoteConfigURL = server.url();
        cloud::CloudApp::configure(options);
        manager.enableWithDevMode(true);
    }

    // Refreshes and answers what the completion saw: its flag and the launch switch at that moment.
    std::pair<bool, bool> refresh() {
        // The completion refers to this local, which stays alive because get() blocks until the
        // value is set. A completion that never came would hang the test here, and so would one
        // that needed this thread in order to run.
        std::promise<std::pair<bool, bool>> seen;
        manager.refreshConfig([&](bool success) {
            // Read inside the completion: values activated only after it would still show the old
            // switch here.
            seen.set_value({success, manager.shouldShowFullScreenAdNo(FullScreenAdPlacement::launch)});
        });
        return seen.get_future().get();
    }

    // Declaration order counts: manager is built from service, and server, declared first, is
    // destroyed last.
    ConfigServer server;
    std::shared_ptr<cloud::RemoteConfig> service = cloud::RemoteConfig::create();
    RemoteConfigManager manager{service};
};

TEST_F(RemoteConfigManagerTest, TheBundledDefaultsAnswerBeforeAnyFetch) {
    EXPECT_TRUE(manager.shouldShowFullScreenAdNo(FullScreenAdPlacement::launch));
    EXPECT_TRUE(manager.shouldShowFullScreenAdNo(FullScreenAdPlacement::createNew));
    // Neither building the manager nor enabling it may fetch; only a refresh does.
    EXPECT_EQ(server.requests, 0);
}

TEST_F(RemoteConfigManagerTest, TheCompletionAlreadyReadsTheActivatedValues) {
    // Launch is 0 against a default of 1, so an off switch can only come from the fetched
    // document.
    server.serve(R"({"sorvane_ad_fullscreen_launch": 0, "sorvane_ad_fullscreen_createnew": 1})");
    const auto [success, launchSwitchInCompletion] = refresh();
    EXPECT_TRUE(success);
    EXPECT_FALSE(launchSwitchInCompletion);
    EXPECT_FALSE(manager.shouldShowFullScreenAdNo(FullScreenAdPlacement::launch));
    EXPECT_TRUE(manager.shouldShowFullScreenAdNo(FullScreenAdPlacement::createNew));
}

TEST_F(RemoteConfigManagerTest, WithoutACompletionAFetchStillActivates) {
    server.serve(R"({"sorvane_ad_fullscreen_launch": 0})");
    manager.refreshConfig();
    // With no completion to wait on, the switch itself is polled until it turns off.
    EXPECT_TRUE(core::RunLoop::runUntil(
        [&] { return !manager.shouldShowFullScreenAdNo(FullScreenAdPlacement::launch); }, 5));
}

TEST_F(RemoteConfigManagerTest, AFailedFetchKeepsTheDefaultsAndSaysSo) {
    struct Case {
        const char* what;
        std::function<void()> breakServer;
        const char* reason;
    };
    // The server-down case must stay last, since nothing starts the server again. The bodies of
    // the other cases try to set launch to 0 or "0", so a value that slipped through a failed
    // fetch could turn the switch off.
    const Case cases[] = {
        {"HTTP 500", [&] { server.serve(R"({"sorvane_ad_fullscreen_launch": 0})", 500); }, "HTTP status 500"},
        {"malformed JSON", [&] { server.serve(R"({"sorvane_ad_fullscreen_launch": )"); }, "not valid JSON"},
        {"a value of the wrong type", [&] { server.serve(R"({"sorvane_ad_fullscreen_launch": "0"})"); },
         "not of its default's type"},
        {"server down", [&] { server.stop(); }, "failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakServer();
        // A new capture for each case, so a reason printed by an earlier one cannot satisfy the
        // check.
        core::ConsoleCapture console;
        const auto [success, launchSwitchInCompletion] = refresh();
        EXPECT_FALSE(success);
        EXPECT_TRUE(launchSwitchInCompletion);
        EXPECT_TRUE(manager.shouldShowFullScreenAdNo(FullScreenAdPlacement::launch));
        EXPECT_TRUE(console.contains("RemoteConfigManager:: fetch failed, keeping the current values"));
        EXPECT_TRUE(console.contains(c.reason));
    }
}

TEST_F(RemoteConfigManagerTest, EveryRefreshAsksTheServerInEitherMode) {
    for (const bool devMode : {true, false}) {
        SCOPED_TRACE(devMode);
        manager.enableWithDevMode(devMode);
        // The count starts again for each mode. Two refreshes must give 2; an answer from a cache
        // would leave it at 1.
        server.requests = 0;
        EXPECT_TRUE(refresh().first);
        EXPECT_TRUE(refresh().first);
        EXPECT_EQ(server.requests, 2);
    }
}

TEST_F(RemoteConfigManagerTest, TheRemoteConfigEventCarriesEveryKeyWithItsPrefix) {
    const std::string key37(37, 'k');
    // The differing tail shows where the cut falls: "RC_" and 38 characters make 41, and the 39
    // kept are "RC_" and the 36 m's, without "xy".
    const std::string key38 = std::string(36, 'm') + "xy";
    server.serve(nlohmann::json{{kLaunchKey, 0}, {key37, "spring sale"}, {key38, 2.5}}.dump());
    ASSERT_TRUE(refresh().first);

    manager.tagEvent();
    const auto events = test::recordedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "Remote_config");
    const nlohmann::json expected{
        {"RC_" + std::string(kCreateNewKey), "1"},  // not fetched: its default
        {"RC_" + std::string(kLaunchKey), "0"},
        {"RC_" + key37, "spring_sale"},              // 40 characters, kept whole
        {"RC_" + std::string(36, 'm'), "2.5"},       // 41 characters, cut to 39
    };
    // The whole object is compared, so a parameter beyond these four fails the test too. Numbers
    // are expected as text, and the blank in "spring sale" as an underscore.
    EXPECT_EQ(events[0]["params"], expected);
}

TEST(RemoteConfigSwitchTest, OnlyTheIntegerOneSwitchesAPlacementOn) {
    struct Case {
        const char* what;
        std::optional<nlohmann::json> value;  // none: the key is absent
        bool on;
    };
    // The value is taken as an integer first: 1.5 becomes 1 and the text "1" is parsed, both on,
    // while 1e300 fits no integer and must read as off.
    const Case cases[] = {
        {"1", 1, true},           {"2", 2, false},          {"0", 0, false},
        {"-1", -1, false},        {"1.5 is 1 as an integer", 1.5, true},
        {"\"1\"", "1", true},     {"non-numeric", "on", false},
        {"absent", std::nullopt, false},                    {"huge", 1e300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto service = cloud::RemoteConfig::create();
        if (c.value) service->setDefaults({{kLaunchKey, *c.value}, {kCreateNewKey, *c.value}});
        // Not enabled, unlike the fixture's manager: the absent case expects off, where the
        // bundled defaults would answer on.
        const RemoteConfigManager manager(service);
        EXPECT_EQ(manager.shouldShowFullScreenAdNo(FullScreenAdPlacement::launch), c.on);
        EXPECT_EQ(manager.shouldShowFullScreenAdNo(FullScreenAdPlacement::createNew), c.on);
        // Numbers that name no placement answer off even when both keys hold 1.
        EXPECT_FALSE(manager.shouldShowFullScreenAdNo(static_cast<FullScreenAdPlacement>(2)));
        EXPECT_FALSE(manager.shouldShowFullScreenAdNo(static_cast<FullScreenAdPlacement>(-1)));
    }
}

TEST(RemoteConfigSwitchTest, TheFixedAnswersIgnoreRemoteValuesOfTheSameName) {
    auto service = cloud::RemoteConfig::create();
    // The tutorial value here is true and the expected answer false, so a getter that began to
    // read the service would be caught.
    service->setDefaults({{"nativeADInPromotionType", 0}, {"nativeADInProjectCellType", 1},
                          {"nativeADInProjectFooterType", 1}, {"shouldShowAutoTutorial", true}});
    const RemoteConfigManager manager(service);
    EXPECT_EQ(manager.nativeADInPromotionType(), NativeAdType::primary);
    EXPECT_EQ(manager.nativeADInProjectCellType(), NativeAdType::none);
    EXPECT_EQ(manager.nativeADInProjectFooterType(), NativeAdType::none);
    EXPECT_FALSE(manager.shouldShowAutoTutorial());
}

}  // namespace
}  // namespace pellix
