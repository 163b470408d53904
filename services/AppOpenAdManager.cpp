/*
 * Holds at most one loaded app-open ad and moves it through load, hold, present and dismissal.
 * tryToPresentAd either shows the held ad or starts a load, whose result is only stored and waits
 * for the next call. A dismissal starts the next load, so an ad can be ready by then.
 */
#include "services/AppOpenAdManager.hpp"

#include "platform/core/Clock.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Window.hpp"
#include "services/AdSettings.hpp"

namespace pellix {

AppOpenAdManager& AppOpenAdManager::shared() {
    static const auto instance = create(ads::AdProvider::shared(), AdSettings::bundled().appOpenUnit);
    return *instance;
}

std::shared_ptr<AppOpenAdManager> AppOpenAdManager::create(std::shared_ptr<ads::AdProvider> provider, std::string adUnit) {
    return std::shared_ptr<AppOpenAdManager>(new AppOpenAdManager(std::move(provider), std::move(adUnit)));
}

AppOpenAdManager::AppOpenAdManager(std::shared_ptr<ads::AdProvider> provider, std::string adUnit)
    : provider_(std::move(provider)), adUnit_(std::move(adUnit)), loadTime_(core::Clock::current().now()) {}

void AppOpenAdManager::loadAd() {
    // The weak reference lets an answer that comes after the manager is gone be dropped.
    provider_->loadAppOpen(adUnit_, [weak = weak_from_this()](core::Result<std::shared_ptr<ads::FullScreenAd>> result) {
        const auto self = weak.lock();
        if (!self) return;
        self->appOpenAd_ = result ? *result : nullptr;
        // The time is taken when the load ends, also for a failed one, so an ad's age does not
        // include its loading time.
        self->loadTime_ = core::Clock::current().now();
        if (!self->appOpenAd_) return;
        self->appOpenAd_->setFullScreenContentDelegate(self);
        core::log("Event: [AppOpenAd] = Ad is ready");
    });
}

void AppOpenAdManager::tryToPresentAd() {
    if (appOpenAd_ && !wasLoadTimeLessThanHoursAgo(adLifetimeHours)) {
        core::log("Event: [AppOpenAd] = the ad is " + std::to_string(adLifetimeHours) + " hours old: loading another");
        appOpenAd_ = nullptr;
    }
    if (!appOpenAd_) {
        loadAd();
        return;
    }
    const auto windows = ui::Application::shared().windows();
    const auto& root = windows.empty() ? nullptr : windows.front()->rootViewController();
    // Without a root screen the ad stays held for a later try.
    if (!root) return;
    // Presented once: whatever becomes of it, the next activation needs the next load.
    const auto ad = std::exchange(appOpenAd_, nullptr);
    // Stored before the call below, because a failure reported during that call clears it again.
    shownAd_ = ad;
    ad->presentFromRootViewController(*root);
}

bool AppOpenAdManager::wasLoadTimeLessThanHoursAgo(int hours) const {
    // The clock counts seconds and the division keeps fractions: 14399 seconds is just under 4
    // hours and passes, 14400 is exactly 4 and does not.
    return (core::Clock::current().now() - loadTime_) / 3600 < hours;
}

void AppOpenAdManager::adWillPresentFullScreenContent(ads::FullScreenAd&) {
    core::log("Event: [AppOpenAd] = adWillPresentFullScreenContent");
}

void AppOpenAdManager::adDidFailToPresentFullScreenContent(ads::FullScreenAd&, const std::string& error) {
    shownAd_ = nullptr;
    core::log("Event: [AppOpenAd] = Failed: " + error);
}

void AppOpenAdManager::adDidDismissFullScreenContent(ads::FullScreenAd&) {
    shownAd_ = nullptr;
    loadAd();
    core::log("Event: [AppOpenAd] = Ad dismissed");
}

}  // namespace pellix
