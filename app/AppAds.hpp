#pragma once
#include <functional>
#include <memory>

namespace pellix {

// What the app shell asks of the ad layer. This base is the provider without ads: nothing to
// start or show, and every completion is called at once. The ad layer replaces it at start.
class AppAds {
public:
    virtual ~AppAds() = default;

    static AppAds& shared();
    static void setShared(std::shared_ptr<AppAds> provider);

    // The ad networks start (their own logs quiet).
    virtual void start() {}
    // The app-open ad, when one is loaded and may be shown now.
    virtual void tryToPresentAd() {}
    // The create-new interstitial when one is ready; the completion runs in every case, after the
    // ad when one was shown.
    virtual void showCreateNewInterstitial(std::function<void()> completion) { completion(); }
};

}  // namespace pellix
