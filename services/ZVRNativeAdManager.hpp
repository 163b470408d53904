#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdProvider.hpp"
#include "platform/core/Geometry.hpp"
#include "services/ZVRNativeAdvanceAd.hpp"

namespace pellix {

// Loads one native ad into a holder's view and fills the view's asset views; its requests ask for
// videos that start muted, and it hears the end of a video ad's playback. Each request replaces the
// one before: an earlier request's answer is dropped. Main thread only.
class ZVRNativeAdManager : public ads::VideoControllerDelegate,
                           public std::enable_shared_from_this<ZVRNativeAdManager> {
public:
    using Completion = std::function<void(bool success)>;

    explicit ZVRNativeAdManager(std::shared_ptr<ads::AdProvider> provider);
    // One over the process's ad layer; every placement makes a manager of its own instead.
    static ZVRNativeAdManager& sharedInstance();

    void loadNativeForSettingInfo(std::shared_ptr<ZVRNativeAdvanceAd> holder, Completion completion);
    void refreshNativeAd();

    bool boolNAdLoaded() const { return boolNAdLoaded_; }
    void videoControllerDidEndVideoPlayback(ads::VideoController& controller) override;
    // The view of the holder whose ad was received last.
    const std::shared_ptr<ads::UnifiedNativeAdView>& nativeAdView() const { return nativeAdView_; }

    // The bundle's star picture name for a rating: "stars_5" from 5, "stars_4_5" from 4.5,
    // "stars_4" from 4, "stars_3_5" from 3.5; nothing below 3.5 or without a rating.
    static std::optional<std::string> starPictureName(std::optional<double> rating);
    static img::ImagePtr imageForStars(std::optional<double> rating);
    // The media's frame in a container of that size: as wide as the container when the media is
    // relatively wider (H × r > W), else as high, centred.
    static core::Rect2D mediaFrame(core::Size2D container, double aspectRatio);
    // Fits the view's media view into its container for the ratio, now and at each layout.
    static void adjustMediaViewForAspectRatio(ads::UnifiedNativeAdView& view, double aspectRatio);
    // Corner radius 6, a light-grey border of width 1, clipped.
    static void adjustAdView(ads::UnifiedNativeAdView& view);

private:
    void didReceive(const ads::NativeAd& ad);
    void fill(ads::UnifiedNativeAdView& view, const ads::NativeAd& ad);

    std::shared_ptr<ads::AdProvider> provider_;
    bool boolNAdLoaded_ = false;
    std::shared_ptr<ads::UnifiedNativeAdView> nativeAdView_;
    std::shared_ptr<ZVRNativeAdvanceAd> nAdvanceAd_;
    Completion loadingCompletion_;
    unsigned long long request_ = 0;  // the current request; answers of earlier ones are dropped
};

}  // namespace pellix
