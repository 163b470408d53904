#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdContent.hpp"
#include "platform/ads/FullScreenAd.hpp"
#include "platform/core/Result.hpp"

namespace pellix::ads {

// The units any provider serves before the real ones are known: requests for them are answered
// like any other, so a screen that asks early still shows something.
inline constexpr const char* testBannerUnitID = "test-banner";
inline constexpr const char* testNativeUnitID = "test-native";

// Where ads come from. The screens and managers ask through this interface only, so another
// provider can replace the house ads. Each load answers exactly once, on the main queue, with the
// ad or why there is none.
class AdProvider {
public:
    template <class T>
    using Completion = std::function<void(core::Result<T>)>;

    virtual ~AdProvider() = default;
    virtual void loadInterstitial(const std::string& adUnitID, Completion<std::shared_ptr<FullScreenAd>> completion) = 0;
    virtual void loadAppOpen(const std::string& adUnitID, Completion<std::shared_ptr<FullScreenAd>> completion) = 0;
    // The options say how the ad's video (if it has one) is to play.
    virtual void loadNative(const std::string& adUnitID, const VideoOptions& videoOptions, Completion<NativeAd> completion) = 0;
    virtual void loadBanner(const std::string& adUnitID, Completion<BannerAd> completion) = 0;

    // The devices whose requests are marked as tests; kept for the provider, which may ignore them.
    void setTestDeviceIdentifiers(std::vector<std::string> identifiers) { testDevices_ = std::move(identifiers); }
    const std::vector<std::string>& testDeviceIdentifiers() const { return testDevices_; }

    // The process's provider: the house ads of the bundle unless another was installed.
    static std::shared_ptr<AdProvider> shared();
    static void setShared(std::shared_ptr<AdProvider> provider);

private:
    std::vector<std::string> testDevices_;
};

}  // namespace pellix::ads
