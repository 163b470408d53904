#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdProvider.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

namespace ui {
class Timer;
}

// The plain screen interstitials are presented from; it has no content of its own.
class InterstitialViewController : public ui::ViewController {};

// Loads interstitial ads per ad unit ahead of time, keeps one per unit until it is shown, shows
// them from a hidden screen of its own and loads a unit again once its ad is closed. Every show
// request hears back exactly once: YES half a second after its ad was presented (the caller goes
// on while the ad covers the screen), NO when it is given up. Main thread only.
class InterstitialManager : public ads::FullScreenContentDelegate,
                            public std::enable_shared_from_this<InterstitialManager> {
public:
    using Completion = std::function<void(bool success)>;

    // Over the process's ad provider and the settings' test devices.
    static InterstitialManager& sharedInstance();
    // The next sharedInstance() is a new manager, as the next process would have: nothing
    // preloaded, nothing held.
    static void resetSharedInstanceForTesting();
    static std::shared_ptr<InterstitialManager> create(std::shared_ptr<ads::AdProvider> provider,
                                                       std::vector<std::string> testDevices);

    // Once per process: keeps the list (a unit's place in it is its index) and loads every unit.
    void preloadInterstitialAds(const std::vector<std::string>& adUnits);
    void loadInterstitialForAdUnit(const std::string& adUnit, int index);
    // Shows the unit's ad, waiting for the unit to load when none is held. The wait ends with NO
    // when this unit's load fails or after loadWaitTimeout seconds.
    void showAfterLoadingInterstitialForAdUnitID(const std::string& adUnit, Completion onSuccess);
    // Shows the unit's ad only when one is held; else answers NO at once and loads the unit.
    void showPreloadedInterstitialForAdUnitID(const std::string& adUnit, Completion onSuccess);

    // The unit's place in the preload list; 0 for a unit not in it.
    int getIndexForInterstitialId(const std::string& adUnit) const;
    bool shouldDisplayAd() const;
    void setMaximumInterstitialLimit(int limit) { intMaximumInterstitialLimit_ = limit; }
    bool isInterstitialShowing() const { return boolInterstitialIsShowing_; }
    bool isInterstitialAvailableOfID(const std::string& adUnit) const { return dicInterstitials_.count(adUnit) > 0; }
    void reloadInterstitialForAdUnit(const std::string& adUnit);

    void adWillPresentFullScreenContent(ads::FullScreenAd& ad) override;
    void adDidFailToPresentFullScreenContent(ads::FullScreenAd& ad, const std::string& error) override;
    void adDidDismissFullScreenContent(ads::FullScreenAd& ad) override;

    // The host screen, once a show request made it.
    const std::shared_ptr<InterstitialViewController>& hostViewController() const { return host_; }

    static constexpr double completionDelay = 0.5;
    // How long a show request waits for its unit to load before it answers NO: an ad layer that
    // never answers must not hold the screen that waits (the launch screen) for ever.
    static constexpr double loadWaitTimeout = 10;
    static constexpr const char* shownCounterKey = "kCurrentSessionInterstitialAdShown";

    static constexpr const char* didReceiveAdNotification = "ADMOB_INTERSTITIAL_DID_RECEIVE_AD";
    static constexpr const char* didFailToReceiveAdNotification = "ADMOB_INTERSTITIAL_DID_FAIL_TO_RECEIVE_AD";
    static constexpr const char* willPresentNotification = "ADMOB_INTERSTITIAL_WILL_PRESENT_NOTIFICATION";
    static constexpr const char* willDismissNotification = "ADMOB_INTERSTITIAL_WILL_DISMISS_NOTIFICATION";
    static constexpr const char* didDismissNotification = "ADMOB_INTERSTITIAL_DID_DISMISS_NOTIFICATION";
    static constexpr const char* adUnitUserInfoKey = "ADMOB_INTERSTITIAL_ID";

private:
    // One show request's completion, answered at most once.
    struct Request {
        Completion completion;
        void answer(bool success) {
            if (completion) std::exchange(completion, nullptr)(success);
        }
    };

    InterstitialManager(std::shared_ptr<ads::AdProvider> provider, std::vector<std::string> testDevices);
    void showInterstitialForAdUnitID(const std::string& adUnit, Completion onSuccess, bool afterLoad);
    void presentInterstitial(const std::shared_ptr<ads::FullScreenAd>& ad);
    void didLoad(const std::string& adUnit, const core::Result<std::shared_ptr<ads::FullScreenAd>>& result);
    // Ends a show request's wait for a load with NO.
    void endWait(const std::string& why);

    std::shared_ptr<ads::AdProvider> provider_;
    std::vector<std::string> testDevices_;
    bool boolShouldIgnoreInterstitialLimit_ = true;
    bool boolInterstitialIsShowing_ = false;
    bool boolIsPreloadCalled_ = false;
    bool boolShowInterstitialAfterLoad_ = false;
    std::vector<std::string> arrIntersitialIDs_;
    std::map<std::string, std::shared_ptr<ads::FullScreenAd>> dicInterstitials_;
    std::shared_ptr<Request> pending_;     // the latest show request until its ad is presented or it is answered
    std::shared_ptr<Request> presenting_;  // the request whose ad is being presented, until answered
    std::shared_ptr<ui::Timer> waitTimer_;
    std::shared_ptr<InterstitialViewController> host_;
    std::string strRequestedAdUnitID_;
    int intMaximumInterstitialLimit_ = 3;
};

}  // namespace pellix
