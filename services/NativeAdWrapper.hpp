#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/ads/AdProvider.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/ui/View.hpp"
#include "services/ZVRNativeAdManager.hpp"

namespace pellix {

// Keeps one native ad ready for the home screen's feature list and places it into the containers
// that ask. Each container gets an ad view of its own: a view that was placed is never moved to
// another container, and a container that asks while the next ad loads waits for that one.
// Main thread only.
class NativeAdWrapper : public std::enable_shared_from_this<NativeAdWrapper> {
public:
    static NativeAdWrapper& shared();
    static std::shared_ptr<NativeAdWrapper> create(std::shared_ptr<ads::AdProvider> provider);

    // Makes sure an ad is loaded; the completion runs when the load ends, whether an ad came or not.
    void loadNativeAd(std::function<void()> completion);
    // Puts the ready ad's view into the container with the frame and starts loading the next ad;
    // false when no ad is ready.
    bool placeNativeAd(ui::View& container, core::Rect2D frame);
    // Places at once when an ad is ready, else when the load it waits for ends; `done` hears
    // whether an ad was placed.
    void showNativeAd(const std::shared_ptr<ui::View>& container, core::Rect2D frame,
                      std::function<void(bool placed)> done = {});

    bool adLoaded() const { return adLoaded_; }

    static constexpr const char* adViewNibName = "GNAdMusicCell";

private:
    explicit NativeAdWrapper(std::shared_ptr<ads::AdProvider> provider);

    std::shared_ptr<ZVRNativeAdManager> nativeAdManager_;
    bool adLoaded_ = false;
    bool loading_ = false;
    std::shared_ptr<ads::UnifiedNativeAdView> readyView_;  // received and not yet placed
    std::vector<std::function<void()>> loadCompletions_;
};

}  // namespace pellix
