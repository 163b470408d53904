#pragma once
#include <memory>
#include <optional>

#include "platform/ads/AdContent.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {
class Button;
class ImageView;
class Label;
}  // namespace pellix::ui

namespace pellix::ads {

// A click on a native ad: its destination goes to the system's opener; false without one.
bool openDestination(const NativeAd& ad);

// The view a native ad is drawn in: a layout of the placement's own with named asset views, any of
// which it may leave out. Whoever receives the ad fills the asset views; the view keeps the ad.
// A tap anywhere on the view is a click on the ad, which opens the ad's destination (the call to
// action takes no touches of its own, so a tap on it is such a click too).
class UnifiedNativeAdView : public ui::View {
public:
    explicit UnifiedNativeAdView(core::Rect2D frame = {});

    const std::optional<NativeAd>& nativeAd() const { return nativeAd_; }
    void setNativeAd(NativeAd ad) { nativeAd_ = std::move(ad); }
    // The click: the destination goes to the system's opener; false without an ad or a destination.
    bool recordClick();

    std::shared_ptr<ui::Label> headlineView;
    std::shared_ptr<ui::Label> bodyView;
    std::shared_ptr<ui::Button> callToActionView;
    std::shared_ptr<ui::ImageView> mediaView;  // inside a container view of its own, which it is fitted to
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::ImageView> starRatingView;
    std::shared_ptr<ui::Label> storeView;
    std::shared_ptr<ui::Label> priceView;
    std::shared_ptr<ui::Label> advertiserView;

private:
    std::optional<NativeAd> nativeAd_;
};

}  // namespace pellix::ads
