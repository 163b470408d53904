/*
 * Follows interstitial requests from the ask to the caller's yes or no, with a provider whose
 * loads the test answers by hand and time that moves by explicit steps. A request either waits for
 * its unit to load or takes an ad already held, and a successful presentation is reported after a
 * delay, while a failure is reported at once. The manager keeps one waiting request, the held ads
 * by unit and a flag for an ad on screen, and most tests check how these change together. The
 * answer lists hold every reply in order, so a request answered twice would show up as well as one
 * left unanswered.
 */
#include "services/InterstitialManager.hpp"

#include "platform/core/NotificationCenter.hpp"
#include "platform/core/UserDefaults.hpp"
#include "tests/services/AdScreenFixture.hpp"

namespace pellix {
namespace {

constexpr const char* kLaunch = "unit-launch";
constexpr const char* kCreateNew = "unit-create-new";
constexpr const char* kThird = "unit-third";

class Interstitials : public test::AdScreenFixture {
protected:
    // A new manager for each test, so held ads, the waiting request and the run-once preload do
    // not carry over. The one test device is found again in the load check at the end of the file.
    std::shared_ptr<InterstitialManager> manager =
        InterstitialManager::create(provider, {"0123456789abcdef0123456789abcdef"});
    test::Answers first, second;
};

TEST_F(Interstitials, AWaitingRequestIsAnsweredHalfASecondAfterItsAdIsPresented) {
    manager->showAfterLoadingInterstitialForAdUnitID(kLaunch, first.completion());
    ASSERT_EQ(provider->pendingFor(kLaunch), 1) << "nothing is held: the unit loads";
    ASSERT_TRUE(provider->answer(kLaunch, true));
    // The reference stays valid because the provider's served list still holds the ad.
    const auto& ad = *provider->served.back();
    EXPECT_TRUE(onScreen(ad));
    EXPECT_TRUE(manager->isInterstitialShowing());
    EXPECT_FALSE(manager->isInterstitialAvailableOfID(kLaunch)) << "an awaited ad is presented, not stored";
    // The two steps add up to 0.9 and then 1.1 of the delay, so the answer is bracketed without
    // depending on the exact instant.
    step(InterstitialManager::completionDelay * 0.9);
    EXPECT_TRUE(first.got.empty());
    step(InterstitialManager::completionDelay * 0.2);
    EXPECT_EQ(first.got, std::vector<bool>{true}) << "the caller goes on while the ad still covers the screen";
    EXPECT_TRUE(onScreen(ad));
}

TEST_F(Interstitials, BothOfTwoRequestsInARowAreAnswered) {
    manager->showAfterLoadingInterstitialForAdUnitID(kLaunch, first.completion());
    manager->showAfterLoadingInterstitialForAdUnitID(kCreateNew, second.completion());
    // There is room for one waiting request. The newcomer takes the place, and the first caller
    // hears no during that call, before either unit has loaded.
    EXPECT_EQ(first.got, std::vector<bool>{false}) << "the first request gave way to the second and hears so";
    provider->answer(kLaunch, true);
    EXPECT_TRUE(provider->served.back()->presentedScreen() == nullptr) << "the first unit's ad is only stored";
    EXPECT_TRUE(manager->isInterstitialAvailableOfID(kLaunch));
    provider->answer(kCreateNew, true);
    // Long enough for a delayed answer to arrive, so a wrong second reply to the first request
    // would be caught here.
    step(1);
    EXPECT_EQ(first.got, std::vector<bool>{false});
    EXPECT_EQ(second.got, std::vector<bool>{true});
}

TEST_F(Interstitials, ARequestWhoseAdIsShowingIsStillAnsweredWhenAnotherComes) {
    manager->showAfterLoadingInterstitialForAdUnitID(kLaunch, first.completion());
    provider->answer(kLaunch, true);
    // Nothing is held for this unit, so the second request is refused. The yes already due to the
    // first must survive that.
    manager->showPreloadedInterstitialForAdUnitID(kCreateNew, second.completion());
    step(1);
    EXPECT_EQ(first.got, std::vector<bool>{true});
    EXPECT_EQ(second.got, std::vector<bool>{false});
}

TEST_F(Interstitials, OneUnitsFailureEndsOnlyItsOwnWait) {
    manager->preloadInterstitialAds({kLaunch, kCreateNew, kThird});
    // The awaited unit is the middle one of three already loading, so the failures of its
    // neighbours arrive during the wait.
    manager->showAfterLoadingInterstitialForAdUnitID(kCreateNew, first.completion());
    provider->answer(kLaunch, false);
    provider->answer(kThird, false);
    EXPECT_TRUE(first.got.empty()) << "other units' failures say nothing of the awaited one";
    provider->answer(kCreateNew, false);
    EXPECT_EQ(first.got, std::vector<bool>{false});
}

TEST_F(Interstitials, AProviderThatNeverAnswersStillEndsTheWait) {
    manager->showAfterLoadingInterstitialForAdUnitID(kLaunch, first.completion());
    // The wait is tested at 0.99 and then at 1.01 of the time-out.
    step(InterstitialManager::loadWaitTimeout * 0.99);
    EXPECT_TRUE(first.got.empty());
    step(InterstitialManager::loadWaitTimeout * 0.02);
    EXPECT_EQ(first.got, std::vector<bool>{false});
    // The time-out ends the caller's wait but not the load, which can still be answered. Its ad
    // goes into the store for a later request.
    provider->answer(kLaunch, true);
    step(1);
    EXPECT_EQ(first.got, std::vector<bool>{false}) << "an ad that comes after the time-out is kept, not shown";
    EXPECT_TRUE(manager->isInterstitialAvailableOfID(kLaunch));
    EXPECT_FALSE(manager->isInterstitialShowing());
}

TEST_F(Interstitials, AFailedPresentationClearsTheShowingFlagAndAnswersNo) {
    manager->preloadInterstitialAds({kLaunch});
    provider->answer(kLaunch, true);
    manager->showPreloadedInterstitialForAdUnitID(kLaunch, first.completion());
    ASSERT_TRUE(manager->isInterstitialShowing());
    // The same held ad, asked for again while it is on screen, cannot be presented a second time.
    manager->showPreloadedInterstitialForAdUnitID(kLaunch, second.completion());
    EXPECT_FALSE(manager->isInterstitialShowing());
    EXPECT_EQ(second.got, std::vector<bool>{false});
    // Passes the completion delay. The first request was presented and gets its yes now, while the
    // second must stay at its single no.
    step(1);
    EXPECT_EQ(second.got, std::vector<bool>{false}) << "a failure is never followed by a success";
    EXPECT_EQ(first.got, std::vector<bool>{true});
}

TEST_F(Interstitials, WithoutAWindowThePresentationFailsAndTheCallerGoesOn) {
    // With the fixture's window gone there is nothing to present on. The load still succeeds, so
    // the failure comes from the presentation.
    window.reset();
    manager->showAfterLoadingInterstitialForAdUnitID(kLaunch, first.completion());
    provider->answer(kLaunch, true);
    step(1);
    EXPECT_EQ(first.got, std::vector<bool>{false});
    EXPECT_FALSE(manager->isInterstitialShowing());
}

TEST_F(Interstitials, APreloadedRequestWithNothingHeldAnswersNoAtOnceAndLoadsTheUnit) {
    manager->showPreloadedInterstitialForAdUnitID(kCreateNew, first.completion());
    // No time has been stepped, so the refusal came within the call itself. The load it started
    // serves a later request.
    EXPECT_EQ(first.got, std::vector<bool>{false});
    EXPECT_EQ(provider->pendingFor(kCreateNew), 1);
    provider->answer(kCreateNew, true);
    EXPECT_TRUE(manager->isInterstitialAvailableOfID(kCreateNew));
}

TEST_F(Interstitials, ClosingTheAdReloadsItsUnitAndAnnouncesTheDismissal) {
    std::vector<std::string> heard;
    auto& center = core::NotificationCenter::defaultCenter();
    // Both observers write into heard, which is declared before them and so is still alive when
    // they are destroyed.
    const auto willDismiss = center.addObserver(InterstitialManager::willDismissNotification,
                                                [&](const core::Notification& n) { heard.push_back(n.name); });
    const auto didDismiss = center.addObserver(InterstitialManager::didDismissNotification,
                                               [&](const core::Notification& n) { heard.push_back(n.name); });
    manager->showAfterLoadingInterstitialForAdUnitID(kThird, first.completion());
    provider->answer(kThird, true);
    // An awaited ad is presented, not stored, and the provider keeps nothing of what it handed
    // over: the screen the ad covers is all that holds it, and its Close must still work.
    const std::weak_ptr<ads::HouseFullScreenAd> ad = provider->served.back();
    // The test keeps the screen itself, so that it can still tap and inspect it after the ad has
    // been let go.
    const auto screen = ad.lock()->presentedScreen();
    provider->served.clear();
    ASSERT_FALSE(ad.expired()) << "the ad on screen lives while it is shown";
    tapCloseButton(*screen);
    EXPECT_EQ(screen->view().window(), nullptr) << "the ad is closed";
    step(1);
    EXPECT_TRUE(ad.expired()) << "and once closed, nothing keeps it";
    EXPECT_FALSE(manager->isInterstitialShowing());
    EXPECT_EQ(provider->pendingFor(kThird), 1) << "the unit loads again for the next time";
    // Comparing the whole list checks the order, will before did, and that each was posted once.
    EXPECT_EQ(heard, (std::vector<std::string>{InterstitialManager::willDismissNotification,
                                               InterstitialManager::didDismissNotification}));
}

TEST_F(Interstitials, PreloadingRunsOnceAndUnitsOutsideTheListLoadAtIndexZero) {
    manager->preloadInterstitialAds({kLaunch, kCreateNew});
    // The second call is ignored as a whole: its unit is not loaded and not added to the list.
    manager->preloadInterstitialAds({kThird});
    EXPECT_EQ(provider->loads.size(), 2u);
    EXPECT_EQ(provider->pendingFor(kThird), 0);
    EXPECT_EQ(manager->getIndexForInterstitialId(kCreateNew), 1);
    // Zero is also the index of the first listed unit, so it does not tell whether a unit is in
    // the list.
    EXPECT_EQ(manager->getIndexForInterstitialId(kThird), 0);
}

TEST_F(Interstitials, EveryLoadInstallsTheTestDevicesAndNoCapApplies) {
    for (int i = 0; i < 3; ++i) {
        // An empty completion is allowed, for callers that do not wait for the outcome.
        manager->showAfterLoadingInterstitialForAdUnitID(kLaunch, {});
        ASSERT_EQ(provider->loads.back().testDevices,
                  (std::vector<std::string>{"Simulator", "Simulator", "0123456789abcdef0123456789abcdef"}));
        provider->answer(kLaunch, true);
        close(*provider->served.back());
        // Closing the ad started a reload. Dropping its entry makes loads.back() in the next round
        // that round's own request.
        provider->loads.clear();
    }
    EXPECT_TRUE(manager->shouldDisplayAd());
    // Three ads have been shown by now, and the stored counter still reads zero.
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(InterstitialManager::shownCounterKey), 0);
}

}  // namespace
}  // namespace pellix
