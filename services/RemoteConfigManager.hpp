#pragma once
#include <functional>
#include <memory>

#include "platform/cloud/RemoteConfig.hpp"

namespace pellix {

// A full-screen ad placement switched by remote configuration.
enum class FullScreenAdPlacement : int {
    launch = 0,     // the launch interstitial, "sorvane_ad_fullscreen_launch"
    createNew = 1,  // the create-new interstitial, "sorvane_ad_fullscreen_createnew"
};

// The native-ad source of a list placement.
enum class NativeAdType : int {
    none = 0,
    primary = 1,  // the primary ad network's native ad
};

// The one holder of the remote configuration: its defaults, the fetch of each launch and the
// switches other screens read.
class RemoteConfigManager {
public:
    static RemoteConfigManager& sharedInstance();  // over the service's default instance
    explicit RemoteConfigManager(std::shared_ptr<cloud::RemoteConfig> remoteConfig);
    virtual ~RemoteConfigManager() = default;

    // Loads the bundled defaults and lets every fetch go to the server (developer mode or not).
    void enableWithDevMode(bool devMode);
    // Fetches and, on success, activates before the completion (if any) hears whether it worked.
    // The completion comes on the configuration service's queue. Virtual so that a launch can be
    // tried with a fetch that answers late or never.
    virtual void refreshConfig(std::function<void(bool success)> completion = nullptr);
    // Tags "Remote config" with every key ("RC_" + key) and its current value.
    void tagEvent() const;

    // Whether the placement's key holds 1 now; unknown placements answer false.
    bool shouldShowFullScreenAdNo(FullScreenAdPlacement placement) const;

    NativeAdType nativeADInPromotionType() const { return NativeAdType::primary; }
    NativeAdType nativeADInProjectCellType() const { return NativeAdType::none; }
    NativeAdType nativeADInProjectFooterType() const { return NativeAdType::none; }
    bool shouldShowAutoTutorial() const { return false; }

private:
    std::shared_ptr<cloud::RemoteConfig> remoteConfig_;
    double expirationDuration_ = 0;  // seconds a fetch may reuse the last one; handed to every fetch
};

}  // namespace pellix
