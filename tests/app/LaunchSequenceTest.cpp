// The home screen's launch: the configuration wait with its fall-back, the run-once task, the
// launch-interstitial gate, the tracking step and the app-open ad at each return to the app;
// first with services the test answers, then the whole app on its own clips and house ads.
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/VideoLaunchScreenVC.hpp"
#include "platform/ads/HouseAdViewController.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "projects/HomeLaunchSequence.hpp"
#include "services/AppOpenAdManager.hpp"
#include "services/InterstitialManager.hpp"
#include "services/RemoteConfigManager.hpp"
#include "tests/app/AppShellFixture.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/services/ScriptedAdProvider.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

// A configuration whose fetch answers when the test says, from a thread of its own as the
// service does, or never.
struct ScriptedRemoteConfig : RemoteConfigManager {
    explicit ScriptedRemoteConfig(std::shared_ptr<cloud::RemoteConfig> config) : RemoteConfigManager(std::move(config)) {}
    // Nothing is fetched: the completion is kept until answer() calls it, and a test that never
    // does so has a silent service.
    void refreshConfig(std::function<void(bool)> completion) override { fetches.push_back(std::move(completion)); }
    // The thread is joined, so the completion has returned when this does, but what it leaves to
    // the main queue runs only when the caller next turns the run loop. The oldest fetch is
    // answered and stays in the list, so tests with several launches clear fetches before each
    // one.
    void answer(bool success) {
        ASSERT_FALSE(fetches.empty()) << "nothing was fetched";
        std::thread([&, completion = fetches.front()] { completion(success); }).join();
    }
    std::vector<std::function<void(bool)>> fetches;
};

// The sequence runs here on a scripted configuration and a scripted ad provider, with no home
// screen. Its two callbacks are recorded instead: when the launch screen would be removed, and how
// often the grid's ad step was asked for. A test makes a launch with sequence(), starts it with
// playerReachEnd(), then answers or withholds what the services owe it while step() moves the
// clock.
class HomeLaunch : public test::AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        config->setDefaults({{"sorvane_ad_fullscreen_launch", 1}});
        units.launchInterstitialUnit = "unit-launch";
        units.createNewInterstitialUnit = "unit-create-new";
        units.thirdInterstitialUnit = "unit-third";
        // This must be the unit appOpenAds was created with, as the tests look for the manager's
        // loads under this name.
        units.appOpenUnit = "unit-app-open";
    }
    void TearDown() override {
        // What is still due gets a second to run while the members the callbacks write to exist.
        step(1);
        AnalyticsFixture::TearDown();
    }

    // A launch after `launches - 1` others; `idfaDone`: whether one of them ran the tracking step.
    std::shared_ptr<HomeLaunchSequence> sequence(long long launches, bool idfaDone) {
        // Both values are stored before the sequence is made, so that it starts from them and not
        // from what an earlier launch of the same test left behind: a launch that runs the
        // tracking step stores idfaDoneKey itself.
        auto& defaults = core::UserDefaults::standard();
        defaults.setValue(HomeLaunchSequence::launchCountKey, launches);
        defaults.setValue(HomeLaunchSequence::idfaDoneKey, idfaDone);
        return std::make_shared<HomeLaunchSequence>(
            HomeLaunchServices{&remoteConfig, interstitials, appOpenAds, units},
            [this] { removedAt.push_back(core::Clock::current().now()); }, [this] { ++gridAdSteps; });
    }
    void step(double seconds) { core::RunLoop::runFor(seconds); }
    // Until the answers of other threads (tracking authorisation) have come in.
    bool settleUntil(const std::function<bool()>& done) {
        // The main queue is emptied before each look at the condition, so answers that other
        // threads have posted there count as soon as they arrive.
        return core::RunLoop::runUntil([&] {
            core::RunLoop::runUntilIdle();
            return done();
        });
    }
    static bool onScreen(const ads::HouseFullScreenAd& ad) { return ad.presentedScreen() != nullptr; }
    // The task is counted by the analytics event it logs. Events add up over a test, so a test
    // with several launches compares with the count taken before each.
    std::size_t tasksRun() const { return test::eventsNamed("Remote_config").size(); }

    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window = ui::test::makeWindow();
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    // The order of these members matters, as they are initialised from top to bottom: remoteConfig
    // is built on config, and both ad managers on provider.
    std::shared_ptr<cloud::RemoteConfig> config = cloud::RemoteConfig::create();
    ScriptedRemoteConfig remoteConfig{config};
    std::shared_ptr<test::ScriptedAdProvider> provider = std::make_shared<test::ScriptedAdProvider>();
    std::shared_ptr<InterstitialManager> interstitials = InterstitialManager::create(provider, {});
    std::shared_ptr<AppOpenAdManager> appOpenAds = AppOpenAdManager::create(provider, "unit-app-open");
    AdSettings units;
    std::vector<double> removedAt;
    int gridAdSteps = 0;  // the project grid's native-ad steps, run by the task
};

TEST_F(HomeLaunch, TheTaskRunsOnceWhenTheConfigurationComesOrAtTheFallBack) {
    struct Case {
        const char* what;
        double answerAt;  // negative: the fetch never answers
        bool success;
        double taskAt;
    };
    // In each case the task is due at the earlier of the answer and the fall-back. A failed fetch
    // counts as an answer: it runs the task at 1 s and does not wait for the fall-back.
    const Case cases[] = {{"fetched at 3 s", 3, true, 3},
                          {"failed at 1 s", 1, false, 1},
                          {"silent", -1, false, HomeLaunchSequence::remoteConfigWait},
                          {"answered after the fall-back", 13, true, HomeLaunchSequence::remoteConfigWait}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double start = clock.clock().now();
        const std::size_t before = tasksRun();
        gridAdSteps = 0;
        removedAt.clear();
        remoteConfig.fetches.clear();
        auto launch = sequence(1, false);
        launch->playerReachEnd();
        launch->playerReachEnd();  // told again: nothing more
        ASSERT_EQ(remoteConfig.fetches.size(), 1u);
        // Only the answers due before the fall-back are given here; the silent case, at -1, passes
        // neither this condition nor the one below.
        if (c.answerAt >= 0 && c.answerAt < HomeLaunchSequence::remoteConfigWait) {
            step(c.answerAt);
            remoteConfig.answer(c.success);
            core::RunLoop::runUntilIdle();
        }
        // The clock goes to 20 s after the start whatever was stepped before: 17 s more for the
        // answer at 3 s. That takes it past the fall-back in every case, so a task run by the
        // answer would show a second run here.
        step(start + 20 - clock.clock().now());
        // The late answer is given with the clock at 20 s, when the fall-back has already run the
        // task; the counts below must still be one.
        if (c.answerAt >= HomeLaunchSequence::remoteConfigWait) {
            remoteConfig.answer(c.success);
            core::RunLoop::runUntilIdle();
        }
        EXPECT_EQ(tasksRun() - before, 1u);
        EXPECT_EQ(gridAdSteps, 1) << "the grid's native ads are asked for once, by the task";
        ASSERT_EQ(removedAt.size(), 1u) << "the first launch shows no interstitial: the launch screen goes with the task";
        EXPECT_NEAR(removedAt[0] - start, c.taskAt, 1e-6);
    }
}

TEST_F(HomeLaunch, TheLaunchInterstitialShowsOnlyWhenItsGateIsOpen) {
    struct Case {
        const char* what;
        long long launches;
        bool idfaDone;
        bool placementOn;
        bool shown;
    };
    // The gate needs three things at once: a second or later launch, a tracking step run by an
    // earlier one, and the placement switched on. The second, fourth and fifth cases each miss
    // just one of them, so no condition can be dropped unnoticed.
    const Case cases[] = {{"first launch", 1, false, true, false},
                          {"one launch counted, the tracking step already run", 1, true, true, false},
                          {"second launch", 2, true, true, true},
                          {"placement off", 2, true, false, false},
                          {"tracking step never ran", 5, false, true, false}};
    // Without this a preload could leave loads pending, and a pending load for the launch unit
    // would no longer show that the gate had opened.
    interstitials->preloadInterstitialAds({});  // the tracking step's preloading then loads nothing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        removedAt.clear();
        remoteConfig.fetches.clear();
        config->setDefaults({{"sorvane_ad_fullscreen_launch", c.placementOn ? 1 : 0}});
        auto launch = sequence(c.launches, c.idfaDone);
        launch->playerReachEnd();
        remoteConfig.answer(true);
        core::RunLoop::runUntilIdle();
        // With the gate open, the sequence has asked for its ad by now and the provider holds the
        // request unanswered; with it closed, no request was made.
        EXPECT_EQ(provider->pendingFor(units.launchInterstitialUnit) > 0, c.shown);
        if (!c.shown) {
            // With no ad to wait for, the launch screen goes with the task, without any step of
            // the clock.
            EXPECT_EQ(removedAt.size(), 1u);
            continue;
        }
        EXPECT_TRUE(removedAt.empty()) << "the launch screen waits for the ad";
        ASSERT_TRUE(provider->answer(units.launchInterstitialUnit, true));
        const auto ad = provider->served.back();
        EXPECT_TRUE(onScreen(*ad));
        EXPECT_TRUE(removedAt.empty()) << "the ad covers the launch screen first";
        // The launch screen is removed a set delay after the ad appears, not when it is closed, so
        // the user never sees the video again behind a closing ad.
        step(InterstitialManager::completionDelay + 0.1);
        EXPECT_EQ(removedAt.size(), 1u);
        EXPECT_TRUE(onScreen(*ad)) << "the home screen is there when the ad is closed";
        // The ad is closed and the recorded loads are dropped, so that the next cases start with
        // nothing on screen and nothing pending.
        ad->presentedScreen()->closeButton()->sendActions(ui::controlTouchUpInside);
        provider->loads.clear();
    }
}

TEST_F(HomeLaunch, AnAdLayerThatNeverAnswersStillEndsTheLaunchAfterItsTimeOuts) {
    auto launch = sequence(2, true);
    launch->playerReachEnd();  // the configuration never comes, and neither does the ad
    // The waits follow one another: the ad is asked for only after the configuration's fall-back,
    // so the longest launch is their sum. The launch screen is still there 0.5 s before that and
    // gone 0.5 s after.
    step(HomeLaunchSequence::remoteConfigWait + InterstitialManager::loadWaitTimeout - 0.5);
    EXPECT_TRUE(removedAt.empty());
    step(1);
    EXPECT_EQ(removedAt.size(), 1u);
}

TEST_F(HomeLaunch, TheTrackingStepRunsOnceAndPreloadsTheInterstitials) {
    struct Case {
        const char* what;
        bool idfaDone;
        bool beforeTheConfiguration;  // whether tracking and preloading start at the clip's end
    };
    // With the placement off no launch interstitial is asked for, so the loads counted below come
    // from preloading alone.
    config->setDefaults({{"sorvane_ad_fullscreen_launch", 0}});
    // Exactly one load for each unit is required: none means that preloading has not started, two
    // that it ran twice. The provider answers nothing here, so the loads stay pending and can be
    // counted.
    const auto preloaded = [&] {
        for (const auto& unit : units.interstitialUnits())
            if (provider->pendingFor(unit) != 1) return false;
        return true;
    };
    // When the tracking step has run in an earlier launch, preloading need not wait for the
    // configuration and starts at the clip's end; otherwise it comes after the configuration.
    for (const Case c : {Case{"first launch", false, false}, Case{"later launch", true, true}}) {
        SCOPED_TRACE(c.what);
        interstitials = InterstitialManager::create(provider, {});  // it preloads once in its life
        remoteConfig.fetches.clear();
        provider->loads.clear();
        removedAt.clear();
        auto launch = sequence(2, c.idfaDone);
        launch->playerReachEnd();
        EXPECT_EQ(launch->isIdfaDone, c.beforeTheConfiguration);
        if (c.beforeTheConfiguration) {
            // The configuration is still unanswered here, so nothing but the clip's end can have
            // started these loads.
            EXPECT_TRUE(settleUntil(preloaded));
        }
        remoteConfig.answer(true);
        // For the later launch this also shows that the configuration's answer starts no second
        // preload, which would make two loads for a unit.
        ASSERT_TRUE(settleUntil([&] { return preloaded() && !removedAt.empty(); }));
        EXPECT_TRUE(launch->isIdfaDone);
        EXPECT_TRUE(core::UserDefaults::standard().boolForKey(HomeLaunchSequence::idfaDoneKey));
    }
}

// Whether an ad is then shown is the manager's (its own tests, and the whole app's below); here,
// that each return asks for it and nothing else does.
TEST_F(HomeLaunch, AfterTheTrackingStepEachReturnToTheAppAsksForTheAppOpenAdAndAFocusChangeDoesNot) {
    auto& app = ui::Application::shared();
    app.becomeActive();
    auto launch = sequence(1, false);
    launch->playerReachEnd();
    remoteConfig.answer(true);
    // The tracking authorisation answers from another thread, so the test waits for the step to
    // finish before it makes the app leave and return.
    ASSERT_TRUE(settleUntil([&] { return launch->isIdfaDone; }));
    const auto asked = [&] { return provider->pendingFor(units.appOpenUnit) == 1; };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Going to the background and becoming active again is a return to the app; resigning and
        // becoming active, further down, is only a change of focus.
        app.enterBackground();
        app.becomeActive();
        ASSERT_TRUE(settleUntil(asked)) << "holding no ad, the manager loads one";
        provider->answer(units.appOpenUnit, false);  // none came: the next ask loads again
        app.resignActive();
        app.becomeActive();
        step(1);
        EXPECT_FALSE(asked()) << "a focus change is not a return";
    }
}

// The whole app, on the bundle's clips and house ads.
class AppLaunch : public test::AppShellFixture {
protected:
    // This is false both before there is a home screen and after it has let the launch screen go,
    // so tests that wait for false also check the screen stack or that the launch screen was
    // there.
    bool launchScreenShown() const { return home() && home()->videoLaunchScreenVC != nullptr; }
};

TEST_F(AppLaunch, TheFirstLaunchGoesFromTheVideoToTheHomeScreenWithoutAnAd) {
    int dismissed = 0;
    // The observer is registered before the app starts, so a dismissal at any point of the launch
    // is counted.
    const auto token = core::NotificationCenter::defaultCenter().addObserver(
        AllProjectViewController::launchScreenDismissedNotification, [&](const core::Notification&) { ++dismissed; });
    start();
    ASSERT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
    ASSERT_TRUE(launchScreenShown());
    EXPECT_TRUE(std::dynamic_pointer_cast<VideoLaunchScreenVC>(home()->videoLaunchScreenVC));
    ASSERT_TRUE(host->writePNG(test::outputPath("launch-1-video.png")));
    ASSERT_TRUE(settleUntil([&] { return !launchScreenShown(); }));
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(interstitialOnScreen());
    EXPECT_TRUE(core::UserDefaults::standard().boolForKey(HomeLaunchSequence::idfaDoneKey));
    EXPECT_EQ(test::eventsNamed("Remote_config").size(), 1u);
    ASSERT_TRUE(host->writePNG(test::outputPath("launch-1-home.png")));
}

TEST_F(AppLaunch, TheSecondLaunchShowsTheLaunchInterstitialOverTheVideoThenTheHomeScreen) {
    // launch() goes through a whole first launch and leaves the count and the tracking step
    // behind; start() then begins the second, which finds the interstitial's gate open.
    launch();
    start();
    ASSERT_TRUE(settleUntil([&] { return interstitialOnScreen() != nullptr; }));
    EXPECT_TRUE(launchScreenShown()) << "the ad covers the launch screen";
    ASSERT_TRUE(host->writePNG(test::outputPath("launch-2-interstitial.png")));
    // The launch screen goes while the ad still covers it, so closing the ad uncovers the home
    // screen and not the video.
    ASSERT_TRUE(settleUntil([&] { return !launchScreenShown(); }));
    ASSERT_TRUE(interstitialOnScreen());
    interstitialOnScreen()->closeButton()->sendActions(ui::controlTouchUpInside);
    settle();
    EXPECT_FALSE(interstitialOnScreen());
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
    ASSERT_TRUE(host->writePNG(test::outputPath("launch-2-home.png")));
}

TEST_F(AppLaunch, EveryHomeScreenSharesOneFaceDetectionWarmUpThatFindsTheBundledFace) {
    launch();
    const auto warmUp = home()->faceDetectionWarmUp;
    ASSERT_TRUE(warmUp);
    // It runs off the main thread: the launch went on without waiting for it.
    ASSERT_TRUE(settleUntil([&] { return warmUp->answer().has_value(); }));
    // The answer is an optional bool: empty while the warm-up runs, then whether a face was found.
    // The wait above tests only that it has come, and this reads what it says.
    EXPECT_TRUE(*warmUp->answer()) << "the generated portrait shows a face";
    EXPECT_FALSE(warmUp->isFaceDetected(*test::solidPicture(320, 240, {128, 128, 128}))) << "a grey picture has none";
    // The second launch makes a new home screen, which must hold the very same warm-up object,
    // hence the comparison of pointers.
    launch();
    EXPECT_EQ(home()->faceDetectionWarmUp, warmUp) << "a second home screen of the process warms up nothing more";
}

TEST_F(AppLaunch, ALaunchClipThatCannotPlayStillReachesTheHomeScreen) {
    const fs::path resources = root.path() / "resources";
    fs::create_directories(resources);
    std::ofstream(resources / "splash_video_main.mp4") << "not a movie";
    // The bundle looks in this folder first: there the main clip is broken, the rest is found as ever.
    struct BundleFolder {
        // The variable has to be set before start(), where the clips are looked up. The destructor
        // unsets it however the test ends, a failed ASSERT included, so later tests in this
        // process find the bundle's own clips.
        explicit BundleFolder(const fs::path& folder) { setenv("PELLIX_RESOURCES", folder.c_str(), 1); }
        ~BundleFolder() { unsetenv("PELLIX_RESOURCES"); }
    } folder(resources);
    start();
    ASSERT_TRUE(settleUntil([&] { return !launchScreenShown(); }));
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
}

TEST_F(AppLaunch, TheAppOpenAdShowsAfterAMinimiseAndRestoreNotOnAFocusChange) {
    launch();
    auto& app = ui::Application::shared();
    auto& manager = AppOpenAdManager::shared();
    // The manager presents from the application's first window, which an earlier test of this
    // process may have left behind: the ad is looked for where the manager puts it.
    const auto shown = [] {
        const auto windows = ui::Application::shared().windows();
        const auto root = windows.empty() ? nullptr : windows.front()->rootViewController();
        return root ? std::dynamic_pointer_cast<ads::HouseAdViewController>(root->presentedViewController()) : nullptr;
    };
    const auto answered = [&] {
        // This job is sent after the activation and takes the same way through the global queue,
        // so once its flag is set the activation's own answers are taken to be in, and an ad that
        // did not show was not merely late.
        const auto back = test::sentThroughGlobalQueue();
        ASSERT_TRUE(settleUntil([&] { return *back; }));
    };
    const auto restore = [&] {
        app.enterBackground();
        app.becomeActive();
        answered();
    };
    const auto closeShown = [&] {
        // An ad must be on screen here, as the pointer is not checked; the callers test shown()
        // first.
        shown()->closeButton()->sendActions(ui::controlTouchUpInside);
        settle(1);
    };
    // An earlier test of this process may have left an ad loaded or shown: whichever, one is loaded now.
    if (shown()) closeShown();
    // Whatever was left behind, this ends with one ad loaded and none shown: a manager without an
    // ad loads one on the return, and one that had an ad shows it, has it closed and loads the
    // next.
    restore();
    settle(1);
    if (shown()) closeShown();
    ASSERT_TRUE(settleUntil([&] { return manager.hasAd() && !shown(); }));

    // The manager holds an ad at this point, so a focus change taken for a return would show it;
    // without an ad this check would prove nothing.
    app.resignActive();
    app.becomeActive();
    answered();
    settle(1);
    EXPECT_FALSE(shown()) << "a focus change is not a return to the app";

    restore();
    ASSERT_TRUE(settleUntil([&] { return shown() != nullptr; })) << "a minimised window restored shows the ad";
    ASSERT_TRUE(host->writePNG(test::outputPath("launch-app-open-ad.png")));
    // The manager is shared by the process, so the ad is closed and not left on screen for a later
    // test.
    closeShown();
}

}  // namespace
}  // namespace pellix
