/*
 * Takes the home screen from the end of the launch clip to normal use. The clip's end starts a
 * configuration fetch raced by a timer; whichever comes first leads to the launch ad or straight
 * to finishLaunch, which removes the launch screen and starts the tracking request and ad
 * preloading. One-shot flags let steps with several triggers run once. Timer and service callbacks
 * hold weak pointers, so the sequence may be destroyed midway.
 */
#include "projects/HomeLaunchSequence.hpp"

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/TrackingAuthorization.hpp"
#include "platform/ui/Timer.hpp"
#include "services/AdvertiseIDs.hpp"
#include "services/AppOpenAdManager.hpp"
#include "services/AppOpenAdTrigger.hpp"
#include "services/InterstitialManager.hpp"
#include "services/RemoteConfigManager.hpp"

namespace pellix {

HomeLaunchServices HomeLaunchServices::shared() {
    return {&RemoteConfigManager::sharedInstance(), InterstitialManager::sharedInstance().shared_from_this(),
            AppOpenAdManager::shared().shared_from_this(), AdSettings::bundled()};
}

HomeLaunchSequence::HomeLaunchSequence(HomeLaunchServices services, std::function<void()> removeLaunchScreen,
                                       std::function<void()> projectGridAds)
    : services_(std::move(services)),
      removeLaunchScreen_(std::move(removeLaunchScreen)),
      projectGridAds_(std::move(projectGridAds)) {}

HomeLaunchSequence::~HomeLaunchSequence() {
    if (fallback_) fallback_->invalidate();
}

void HomeLaunchSequence::playerReachEnd() {
    // A repeated report of the clip's end changes nothing.
    if (std::exchange(clipEnded_, true)) return;
    requestToStartFetchRemoteConfig();
    // On later launches tracking and preloading need not wait for the configuration.
    if (core::UserDefaults::standard().boolForKey(idfaDoneKey) && !isIdfaDone) startIdfaThings();
}

void HomeLaunchSequence::requestToStartFetchRemoteConfig() {
    // The timer is armed before the refresh, so the launch goes on even if no answer comes. The
    // refresh's own result is ignored: a failed one moves the launch on just as a successful one
    // does.
    fallback_ = ui::Timer::scheduled(remoteConfigWait, false, [weak = weakSelf()](ui::Timer&) {
        if (auto self = weak.lock()) self->checkRemoteConfigFetch();
    });
    services_.remoteConfig->refreshConfig([weak = weakSelf()](bool) {
        // The answer comes on the configuration's queue; the guard and the screens live on main.
        core::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock()) self->checkRemoteConfigFetch();
        });
    });
}

void HomeLaunchSequence::checkRemoteConfigFetch() {
    // The timer and the configuration's answer both end here; the second finds the flag set and
    // returns.
    if (std::exchange(remoteConfigFetched, true)) return;
    if (fallback_) std::exchange(fallback_, nullptr)->invalidate();
    taskAfterRemoteConfigFetch();
}

void HomeLaunchSequence::taskAfterRemoteConfigFetch() {
    services_.remoteConfig->tagEvent();
    if (projectGridAds_) projectGridAds_();
    checkAndShowLaunchAd();
}

void HomeLaunchSequence::checkAndShowLaunchAd() {
    const auto& defaults = core::UserDefaults::standard();
    // All three must hold: the tracking step was reached before, the launch count is at least 2,
    // and the configuration allows the ad. On a first launch the stored key is still unset here,
    // because startIdfaThings sets it only later.
    const bool allowed = defaults.boolForKey(idfaDoneKey) && defaults.integerForKey(launchCountKey) > 1 &&
                         services_.remoteConfig->shouldShowFullScreenAdNo(FullScreenAdPlacement::launch);
    if (!allowed) return finishLaunch();
    // The ad covers the launch screen; the home screen shows when the manager answers, which it
    // always does (after presenting, on a failure or at its time-out).
    services_.interstitials->showAfterLoadingInterstitialForAdUnitID(services_.units.launchInterstitialUnit,
                                                                      [weak = weakSelf()](bool) {
                                                                          if (auto self = weak.lock()) self->finishLaunch();
                                                                      });
}

void HomeLaunchSequence::finishLaunch() {
    // The callback is emptied before it is called, so the launch screen is removed once even if
    // finishLaunch is entered again.
    if (auto remove = std::exchange(removeLaunchScreen_, nullptr)) remove();
    startIdfaThings();
}

void HomeLaunchSequence::startIdfaThings() {
    // The member flag stops a second run in this process, as when playerReachEnd has already
    // started this step; the stored key below tells later launches that it was reached.
    if (std::exchange(isIdfaDone, true)) return;
    core::UserDefaults::standard().setValue(idfaDoneKey, true);
    requestIDFA();
    // The trigger's callback holds a plain this, so the trigger must not outlive the sequence;
    // activation_ owns it for that reason.
    activation_ = std::make_unique<AppOpenAdTrigger>([this] { appDidBecomeActive(); });
}

void HomeLaunchSequence::requestIDFA() {
    // Preloading waits for the user's answer but not for a particular one: the status is ignored.
    media::TrackingAuthorization::requestTrackingAuthorization([weak = weakSelf()](media::TrackingAuthorizationStatus) {
        core::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock()) self->loadAds();
        });
    });
}

void HomeLaunchSequence::loadAds() { services_.interstitials->preloadInterstitialAds(services_.units.interstitialUnits()); }

// Each activation reported by the trigger goes through the authorization request first, and the
// app-open ad is tried on the main queue after its answer.
void HomeLaunchSequence::appDidBecomeActive() {
    media::TrackingAuthorization::requestTrackingAuthorization([weak = weakSelf()](media::TrackingAuthorizationStatus) {
        core::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock()) self->services_.appOpenAds->tryToPresentAd();
        });
    });
}

// Banner and native units are handed over through static setters, while interstitial units are
// passed with each call to their manager.
void HomeLaunchSequence::setAdIdsForSwift() const {
    AdvertiseIDs::setAdBannerId(services_.units.bannerUnit);
    AdvertiseIDs::setAdNativeId(services_.units.nativeUnit);
}

}  // namespace pellix
