#pragma once
#include <memory>

#include "platform/ads/PartnerNativeAd.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {
class Button;
class ImageView;
class Label;
}  // namespace pellix::ui

namespace pellix {

// The layout of the second ad network's native ad: a header of icon, advertiser and "Sponsored"
// with the ad-choices mark in the top-right corner, the body, the media, and a footer of the
// advertiser, its social context and the call to action. Hidden until an ad fills it, which
// nothing in the app does yet.
class NativeAdView : public ui::View {
public:
    static constexpr const char* sponsoredText = "Sponsored";

    explicit NativeAdView(core::Rect2D frame = {{0, 0}, {320, 250}});
    // One filling the host and resizing with it; the host keeps it.
    static std::weak_ptr<NativeAdView> addFilling(ui::View& host);

    // Shows the ad: lets go of the ad shown before, ties this view to the new one (the call to
    // action and the media open it) and fills the texts.
    void fillWithNativeAd(const std::shared_ptr<ads::PartnerNativeAd>& ad);
    const std::shared_ptr<ads::PartnerNativeAd>& nativeAd() const { return nativeAd_; }

    void layoutSubviews() override;

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> headerTitleLabel;   // the advertiser
    std::shared_ptr<ui::Label> sponsoredLabel;
    std::shared_ptr<ui::Label> adChoicesView;
    std::shared_ptr<ui::Label> bodyLabel;
    std::shared_ptr<ui::ImageView> mediaView;
    std::shared_ptr<ui::Label> footerTitleLabel;   // the advertiser again
    std::shared_ptr<ui::Label> socialContextLabel;
    std::shared_ptr<ui::Button> callToActionButton;

private:
    std::shared_ptr<ads::PartnerNativeAd> nativeAd_;
};

// The frame of an ad's container among other content: a faint black border on rounded, clipping
// corners.
void frameAdContainer(ui::View& container, double cornerRadius);

}  // namespace pellix
