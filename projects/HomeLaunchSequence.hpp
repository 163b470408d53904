#pragma once
#include <functional>
#include <memory>

#include "services/AdSettings.hpp"

namespace pellix {

namespace ui {
class Timer;
}
class AppOpenAdManager;
class AppOpenAdTrigger;
class InterstitialManager;
class RemoteConfigManager;

// The services the launch sequence calls: the process's own, unless a test gives others.
struct HomeLaunchServices {
    RemoteConfigManager* remoteConfig = nullptr;
    std::shared_ptr<InterstitialManager> interstitials;
    std::shared_ptr<AppOpenAdManager> appOpenAds;
    AdSettings units;

    static HomeLaunchServices shared();
};

// The home screen's first seconds after the launch clip: the remote configuration with its
// fall-back time, the run-once task (its event, the project grid's native ads and the
// launch-interstitial gate), the launch
// screen's removal and the tracking step (tracking authorisation, interstitial preloading, and
// from then on the app-open ad at each return to the app). Main thread only; the services'
// answers from other queues are brought to the main queue first.
class HomeLaunchSequence : public std::enable_shared_from_this<HomeLaunchSequence> {
public:
    static constexpr const char* idfaDoneKey = "IS_IDFA_DONE";
    static constexpr const char* launchCountKey = "TotalApplicationLaunched";
    // How long the task waits for the configuration before it runs with the values already active.
    static constexpr double remoteConfigWait = 12.0;

    // `removeLaunchScreen` takes the launch screen away; it runs once, when the launch is over.
    // `projectGridAds` runs the project grid's native-ad steps; the task runs it once.
    HomeLaunchSequence(HomeLaunchServices services, std::function<void()> removeLaunchScreen,
                       std::function<void()> projectGridAds = {});
    ~HomeLaunchSequence();

    // The launch clip ended: the configuration wait starts, and on a launch after the tracking
    // step once ran, the tracking step too. Again does nothing.
    void playerReachEnd();
    void requestToStartFetchRemoteConfig();
    // The fall-back when the configuration has not come in time.
    void checkRemoteConfigFetch();
    void taskAfterRemoteConfigFetch();
    // The launch interstitial when this is not the first launch, the tracking step ran once and
    // the launch placement is on; the launch screen goes after it (or at once without one).
    void checkAndShowLaunchAd();
    void startIdfaThings();
    void requestIDFA();
    void loadAds();
    // A return to the app once the tracking step ran: tracking authorisation, then the app-open ad.
    void appDidBecomeActive();
    // Hands the banner and native units to the screens that show them.
    void setAdIdsForSwift() const;

    bool remoteConfigFetched = false;
    bool isIdfaDone = false;

private:
    std::weak_ptr<HomeLaunchSequence> weakSelf() { return weak_from_this(); }
    void finishLaunch();

    HomeLaunchServices services_;
    std::function<void()> removeLaunchScreen_;
    std::function<void()> projectGridAds_;
    bool clipEnded_ = false;
    std::shared_ptr<ui::Timer> fallback_;
    std::unique_ptr<AppOpenAdTrigger> activation_;
};

}  // namespace pellix
