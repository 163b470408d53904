#pragma once
#include <memory>
#include <string>

#include "platform/ads/AdProvider.hpp"
#include "platform/ui/View.hpp"
#include "services/AdvertiseIDs.hpp"

namespace pellix {

namespace ui {
class ImageView;
class Label;
}

// The editor's banner: loads the banner unit's ad from the ad provider and shows its picture with
// its headline over it. It stays invisible (alpha 0) until an ad arrives, and after a failure, so
// the editor works on without one. A tap on a shown ad counts as a click: the banner blinks, so
// the user sees the click was taken, and the next ad loads. Its callbacks are the ad layer's.
class AdBannerView : public ui::View {
public:
    static constexpr double standardWidth = 320;
    static constexpr double height = AdvertiseIDs::bannerHeight;

    // Over the process's provider unless given one; the unit is AdvertiseIDs' banner unit.
    explicit AdBannerView(core::Size2D size = {standardWidth, height}, std::shared_ptr<ads::AdProvider> provider = nullptr);

    // A new plain request at the width; the answer replaces the ad shown.
    void loadRequest(double width);
    const std::string& adUnitID() const { return adUnitID_; }
    // The picture of the ad shown, if any, and its headline (empty without one).
    img::ImagePtr adPicture() const;
    const std::string& adHeadline() const;
    // How long a click's blink lasts, down and back.
    static constexpr double clickBlinkSeconds = 0.3;

    void bannerViewDidReceiveAd();
    void bannerViewDidFailToReceiveAdWithError(const std::string& description);
    void bannerViewWillPresentScreen();
    void bannerViewWillDismissScreen();
    void bannerViewDidDismissScreen();
    void bannerViewDidRecordClick();
    void bannerViewDidRecordImpression();

private:
    void didLoad(unsigned long long request, const core::Result<ads::BannerAd>& result);

    std::shared_ptr<ads::AdProvider> provider_;
    std::string adUnitID_;
    std::shared_ptr<ui::ImageView> picture_;
    std::shared_ptr<ui::Label> headline_;
    double requestedWidth_ = standardWidth;
    unsigned long long request_ = 0;  // the latest request; earlier answers are dropped
};

}  // namespace pellix
