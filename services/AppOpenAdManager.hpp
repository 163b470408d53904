#pragma once
#include <memory>
#include <string>

#include "platform/ads/AdProvider.hpp"

namespace pellix {

// Keeps one app-open ad ready and shows it when the app comes back. An ad is shown at most once,
// and never when it was loaded 4 hours ago or more: a stale ad is dropped and a fresh one loaded.
// The first try of a run finds nothing and only loads. Main thread only.
class AppOpenAdManager : public ads::FullScreenContentDelegate, public std::enable_shared_from_this<AppOpenAdManager> {
public:
    // Over the process's ad provider and the settings' app-open unit.
    static AppOpenAdManager& shared();
    static std::shared_ptr<AppOpenAdManager> create(std::shared_ptr<ads::AdProvider> provider, std::string adUnit);

    void loadAd();
    // Presents the held ad from the first window's root screen, or loads one when none is held.
    void tryToPresentAd();
    // Whether fewer than `hours` hours have passed since the last load ended (or the creation).
    bool wasLoadTimeLessThanHoursAgo(int hours) const;
    bool hasAd() const { return appOpenAd_ != nullptr; }

    void adWillPresentFullScreenContent(ads::FullScreenAd& ad) override;
    void adDidFailToPresentFullScreenContent(ads::FullScreenAd& ad, const std::string& error) override;
    void adDidDismissFullScreenContent(ads::FullScreenAd& ad) override;

    // Ads this old or older are not shown.
    static constexpr int adLifetimeHours = 4;

private:
    AppOpenAdManager(std::shared_ptr<ads::AdProvider> provider, std::string adUnit);

    std::shared_ptr<ads::AdProvider> provider_;
    std::string adUnit_;
    std::shared_ptr<ads::FullScreenAd> appOpenAd_;
    // The ad on screen, kept until it is dismissed or fails: its close button reaches it through a
    // weak reference, so without this it could never be closed.
    std::shared_ptr<ads::FullScreenAd> shownAd_;
    double loadTime_;  // on the current clock
};

}  // namespace pellix
