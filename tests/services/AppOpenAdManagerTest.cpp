#include "services/AppOpenAdManager.hpp"

#include "platform/ui/Application.hpp"
#include "services/AppOpenAdTrigger.hpp"
#include "tests/services/AdScreenFixture.hpp"

namespace pellix {
namespace {

constexpr const char* kUnit = "unit-app-open";
constexpr double kHour = 3600;

class AppOpenAds : public test::AdScreenFixture {
protected:
    // Loads an ad and answers the load.
    std::shared_ptr<ads::HouseFullScreenAd> ready() {
        manager->loadAd();
        EXPECT_TRUE(provider->answer(kUnit, true));
        return provider->served.back();
    }

    std::shared_ptr<AppOpenAdManager> manager = AppOpenAdManager::create(provider, kUnit);
};

TEST_F(AppOpenAds, TheFirstTryOnlyLoadsAndTheNextShows) {
    manager->tryToPresentAd();
    ASSERT_EQ(provider->pendingFor(kUnit), 1);
    provider->answer(kUnit, true);
    const auto ad = provider->served.back();
    EXPECT_FALSE(onScreen(*ad));
    manager->tryToPresentAd();
    EXPECT_TRUE(onScreen(*ad));
}

TEST_F(AppOpenAds, AnAdIsPresentedOncePerLoad) {
    const auto ad = ready();
    manager->tryToPresentAd();
    ASSERT_TRUE(onScreen(*ad));
    manager->tryToPresentAd();  // the second ask of the same activation
    EXPECT_FALSE(manager->hasAd());
    EXPECT_EQ(provider->served.size(), 1u) << "the shown ad is not presented again";
    EXPECT_EQ(provider->pendingFor(kUnit), 1) << "a fresh ad is loaded instead";
}

TEST_F(AppOpenAds, ClosingTheAdLoadsTheNext) {
    const auto ad = ready();
    manager->tryToPresentAd();
    close(*ad);
    EXPECT_FALSE(onScreen(*ad));
    EXPECT_EQ(provider->pendingFor(kUnit), 1);
}

// The manager alone holds the shown ad (the provider keeps none, as an ad network's does not): its
// close button still closes it.
TEST_F(AppOpenAds, AShownAdHeldByNothingElseStillCloses) {
    const std::weak_ptr<ads::HouseFullScreenAd> ad = ready();
    manager->tryToPresentAd();
    provider->served.clear();
    const auto screen = ad.lock() ? ad.lock()->presentedScreen() : nullptr;
    ASSERT_TRUE(screen) << "the ad is not on screen";
    tapCloseButton(*screen);
    core::RunLoop::runUntilIdle();
    EXPECT_FALSE(screen->presentingViewController()) << "the ad stays on screen";
    EXPECT_TRUE(ad.expired()) << "the closed ad is let go";
}

TEST_F(AppOpenAds, AFailedLoadLeavesNoAdAndTheNextTryLoadsAgain) {
    manager->loadAd();
    provider->answer(kUnit, false);
    EXPECT_FALSE(manager->hasAd());
    manager->tryToPresentAd();
    EXPECT_EQ(provider->pendingFor(kUnit), 1);
}

TEST_F(AppOpenAds, AnAdFourHoursOldIsDroppedForAFreshOne) {
    struct Case {
        double ageHours;
        bool shown;
    };
    for (const Case c : {Case{3.9, true}, Case{4.0, false}, Case{30, false}}) {
        SCOPED_TRACE(c.ageHours);
        const auto ad = ready();
        clock.clock().advance(c.ageHours * kHour);
        EXPECT_EQ(manager->wasLoadTimeLessThanHoursAgo(AppOpenAdManager::adLifetimeHours), c.shown);
        manager->tryToPresentAd();
        EXPECT_EQ(onScreen(*ad), c.shown);
        EXPECT_EQ(provider->pendingFor(kUnit), c.shown ? 0 : 1);
        if (c.shown) close(*ad);
        provider->loads.clear();
    }
}

// The trigger as the app wires it, driven through the application's life cycle.
class AppOpenTrigger : public AppOpenAds {
protected:
    AppOpenTrigger() {
        app.enterBackground();  // a known start, whatever earlier tests left
    }
    ui::Application& app = ui::Application::shared();
    AppOpenAdTrigger trigger{[this] { manager->tryToPresentAd(); }};
};

TEST_F(AppOpenTrigger, TheAdShowsAfterAMinimiseAndRestoreNotOnAFocusChange) {
    app.becomeActive();  // the launch: the first try only loads
    ASSERT_EQ(provider->pendingFor(kUnit), 1);
    provider->answer(kUnit, true);
    const auto ad = provider->served.back();

    app.resignActive();  // another window took the focus
    app.becomeActive();
    EXPECT_FALSE(onScreen(*ad)) << "a focus change is not a return to the app";

    app.enterBackground();  // minimised
    app.becomeActive();     // restored
    EXPECT_TRUE(onScreen(*ad));
}

}  // namespace
}  // namespace pellix
