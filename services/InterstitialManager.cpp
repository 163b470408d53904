/*
 * Takes each show request from its call to one answer, backed by a map of loaded ads keyed by
 * unit. A request waits in pending_ and moves to presenting_ when its ad is handed to the screen;
 * a delayed yes or a reported failure then answers it. The load callback, the time-out and the
 * ad's own callbacks all work on this state, so it is set up before calls that might answer at
 * once. Closing an ad starts the next load of its unit.
 */
#include "services/InterstitialManager.hpp"

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Timer.hpp"
#include "platform/ui/Window.hpp"
#include "services/AdSettings.hpp"
#include "services/ZVRTestDevices.hpp"

namespace pellix {

namespace interstitial_manager {
std::shared_ptr<InterstitialManager>& sharedSlot() {
    static std::shared_ptr<InterstitialManager> instance;
    return instance;
}
}  // namespace interstitial_manager

InterstitialManager& InterstitialManager::sharedInstance() {
    auto& instance = interstitial_manager::sharedSlot();
    if (!instance) instance = create(ads::AdProvider::shared(), AdSettings::bundled().testDevices);
    return *instance;
}

void InterstitialManager::resetSharedInstanceForTesting() { interstitial_manager::sharedSlot() = nullptr; }

std::shared_ptr<InterstitialManager> InterstitialManager::create(std::shared_ptr<ads::AdProvider> provider,
                                                                 std::vector<std::string> testDevices) {
    return std::shared_ptr<InterstitialManager>(new InterstitialManager(std::move(provider), std::move(testDevices)));
}

InterstitialManager::InterstitialManager(std::shared_ptr<ads::AdProvider> provider, std::vector<std::string> testDevices)
    : provider_(std::move(provider)), testDevices_(std::move(testDevices)) {
    // User defaults outlast the process, so the count starts again at 0 here and covers one
    // manager's ads, not those of earlier runs.
    core::UserDefaults::standard().setValue(shownCounterKey, 0);
}

void InterstitialManager::preloadInterstitialAds(const std::vector<std::string>& adUnits) {
    if (boolIsPreloadCalled_) return;
    boolIsPreloadCalled_ = true;
    // Kept before the limit is checked, so that indexes can be looked up even when nothing is
    // loaded. A later call has already returned above and cannot change the list.
    arrIntersitialIDs_ = adUnits;
    if (!shouldDisplayAd()) return;
    for (std::size_t i = 0; i < arrIntersitialIDs_.size(); ++i)
        loadInterstitialForAdUnit(arrIntersitialIDs_[i], static_cast<int>(i));
}

void InterstitialManager::loadInterstitialForAdUnit(const std::string& adUnit, int index) {
    // The held ad is dropped first, so the unit counts as unavailable until didLoad stores
    // another.
    dicInterstitials_.erase(adUnit);
    core::log("AD: loadInterstitialForAdUnit " + adUnit + " asAdIndex " + std::to_string(index));
    ZVRTestDevices::getZVRTestDevices(*provider_, testDevices_);
    // The unit's name is copied into the callback, because the caller's string may be gone when
    // the load ends.
    provider_->loadInterstitial(adUnit, [weak = weak_from_this(), adUnit](core::Result<std::shared_ptr<ads::FullScreenAd>> result) {
        if (auto self = weak.lock()) self->didLoad(adUnit, result);
    });
}

void InterstitialManager::didLoad(const std::string& adUnit,
                                  const core::Result<std::shared_ptr<ads::FullScreenAd>>& result) {
    auto& center = core::NotificationCenter::defaultCenter();
    if (!result) {
        core::log("Failed to load interstitial ad with error: " + result.error());
        core::log("AD: didFailToReceiveAdWithError " + adUnit + " => " + result.error());
        center.post(didFailToReceiveAdNotification);
        // Only the wait for this unit ends: another unit's failure says nothing of it.
        if (boolShowInterstitialAfterLoad_ && adUnit == strRequestedAdUnitID_) endWait("its ad failed to load");
        return;
    }
    const auto& ad = *result;
    ad->setFullScreenContentDelegate(weak_from_this());
    core::log("AD: interstitialDidReceiveAd => " + adUnit);
    center.post(didReceiveAdNotification, nullptr, {{adUnitUserInfoKey, adUnit}});
    // An ad that a request waits for goes straight to the screen and never enters the map. An ad
    // for another unit is stored, and the wait goes on.
    if (boolShowInterstitialAfterLoad_ && adUnit == strRequestedAdUnitID_)
        presentInterstitial(ad);
    else
        dicInterstitials_[adUnit] = ad;
}

void InterstitialManager::showAfterLoadingInterstitialForAdUnitID(const std::string& adUnit, Completion onSuccess) {
    showInterstitialForAdUnitID(adUnit, std::move(onSuccess), true);
}

void InterstitialManager::showPreloadedInterstitialForAdUnitID(const std::string& adUnit, Completion onSuccess) {
    showInterstitialForAdUnitID(adUnit, std::move(onSuccess), false);
}

void InterstitialManager::showInterstitialForAdUnitID(const std::string& adUnit, Completion onSuccess, bool afterLoad) {
    // A request still unanswered gives way to this one, and hears so: its caller's flow goes on.
    if (pending_) pending_->answer(false);
    // The earlier request's timer must stop as well, or it would cut short the wait of this one.
    if (waitTimer_) std::exchange(waitTimer_, nullptr)->invalidate();
    strRequestedAdUnitID_ = adUnit;
    boolShowInterstitialAfterLoad_ = afterLoad;
    if (!host_) host_ = std::make_shared<InterstitialViewController>();
    pending_ = std::make_shared<Request>(Request{std::move(onSuccess)});
    boolInterstitialIsShowing_ = false;
    if (!shouldDisplayAd()) {
        std::exchange(pending_, nullptr)->answer(false);
        return;
    }
    if (const auto held = dicInterstitials_.find(adUnit); held != dicInterstitials_.end()) {
        presentInterstitial(held->second);
        return;
    }
    if (afterLoad) {
        // Started before the load is asked for, so that a load answering at once finds the timer
        // and can stop it.
        waitTimer_ = ui::Timer::scheduled(loadWaitTimeout, false, [weak = weak_from_this()](ui::Timer&) {
            if (auto self = weak.lock()) self->endWait("no ad came within the time-out");
        });
    } else {
        // The caller goes on without an ad. The load below still runs, and its ad is stored for a
        // later request, since the wait flag is off.
        std::exchange(pending_, nullptr)->answer(false);
    }
    loadInterstitialForAdUnit(adUnit, getIndexForInterstitialId(adUnit));
}

void InterstitialManager::endWait(const std::string& why) {
    core::log("AD: stopped waiting for " + strRequestedAdUnitID_ + ": " + why);
    // With the flag off, an ad that arrives late is stored, not shown: after a time-out at 10
    // seconds, one that comes at 12 does not break into what the user is doing by then.
    boolShowInterstitialAfterLoad_ = false;
    if (waitTimer_) std::exchange(waitTimer_, nullptr)->invalidate();
    // The slot is emptied before the completion runs, so a completion that makes a new show
    // request does not have it wiped out here.
    if (pending_) std::exchange(pending_, nullptr)->answer(false);
}

void InterstitialManager::presentInterstitial(const std::shared_ptr<ads::FullScreenAd>& ad) {
    boolShowInterstitialAfterLoad_ = false;
    if (waitTimer_) std::exchange(waitTimer_, nullptr)->invalidate();
    boolInterstitialIsShowing_ = true;
    // Moved before the ad is presented: a failure can then find the request, and a new show
    // request no longer answers this one with NO.
    presenting_ = std::exchange(pending_, nullptr);
    if (!host_) host_ = std::make_shared<InterstitialViewController>();
    // The host is taken out and added again because the key window may have changed since the last
    // ad.
    host_->view().removeFromSuperview();
    if (const auto window = ui::Application::shared().keyWindow()) {
        window->addSubview(host_->viewPtr());
        host_->view().setHidden(true);
    }
    // A copy of its own, since a failure during the call below empties presenting_.
    const auto request = presenting_;
    ad->presentFromRootViewController(*host_);
    if (!boolShouldIgnoreInterstitialLimit_) {
        core::UserDefaults::standard().incrementInteger(shownCounterKey);
    }
    // A presentation that failed has answered NO already, and the later YES is then dropped.
    if (request) core::DispatchQueue::main().asyncAfter(completionDelay, [request] { request->answer(true); });
}

int InterstitialManager::getIndexForInterstitialId(const std::string& adUnit) const {
    // The first match wins when a unit is listed twice.
    for (std::size_t i = 0; i < arrIntersitialIDs_.size(); ++i)
        if (arrIntersitialIDs_[i] == adUnit) return static_cast<int>(i);
    return 0;
}

// While the ignore flag is set, the count is neither read nor raised. Otherwise a limit of 3 lets
// counts 0, 1 and 2 through and refuses at 3.
bool InterstitialManager::shouldDisplayAd() const {
    if (boolShouldIgnoreInterstitialLimit_) return true;
    const auto shown = core::UserDefaults::standard().integerForKey(shownCounterKey);
    core::log("AD: interstitials shown " + std::to_string(shown) + " of " + std::to_string(intMaximumInterstitialLimit_));
    if (shown < intMaximumInterstitialLimit_) return true;
    core::log("AD: the maximum of interstitials is reached");
    return false;
}

void InterstitialManager::reloadInterstitialForAdUnit(const std::string& adUnit) {
    const int index = getIndexForInterstitialId(adUnit);
    core::log("AD: reloadInterstitialForAdUnit " + adUnit + " at index " + std::to_string(index));
    loadInterstitialForAdUnit(adUnit, index);
}

void InterstitialManager::adWillPresentFullScreenContent(ads::FullScreenAd&) {
    core::NotificationCenter::defaultCenter().post(willPresentNotification);
}

void InterstitialManager::adDidFailToPresentFullScreenContent(ads::FullScreenAd& ad, const std::string& error) {
    core::log("AD: interstitial " + ad.adUnitID() + " failed to present: " + error);
    // Nothing is on screen: the flag must not stay set, and the caller must not hear of a success.
    boolInterstitialIsShowing_ = false;
    if (presenting_) std::exchange(presenting_, nullptr)->answer(false);
}

void InterstitialManager::adDidDismissFullScreenContent(ads::FullScreenAd& ad) {
    boolInterstitialIsShowing_ = false;
    // Copied out before the load, which erases the unit's map entry and with it perhaps the last
    // reference to the ad.
    const std::string adUnit = ad.adUnitID();
    loadInterstitialForAdUnit(adUnit, getIndexForInterstitialId(adUnit));
    auto& center = core::NotificationCenter::defaultCenter();
    // Both notifications come from this one callback, so by the first of them
    // isInterstitialShowing() is already false and the next load has been asked for.
    center.post(willDismissNotification);
    center.post(didDismissNotification);
}

}  // namespace pellix
