#include "app/AdBannerView.hpp"

#include "platform/core/Console.hpp"

namespace pellix {

AdBannerView::AdBannerView(core::Size2D size) : ui::View({{0, 0}, size}) { setAlpha(0); }

void AdBannerView::loadRequest(double width) { requestedWidth_ = width; }

void AdBannerView::bannerViewDidReceiveAd() {
    core::log("bannerViewDidReceiveAd");
    setAlpha(1);
}

void AdBannerView::bannerViewDidFailToReceiveAdWithError(const std::string& description) {
    core::log("bannerView:didFailToReceiveAdWithError: " + description);
    setAlpha(0);
}

void AdBannerView::bannerViewWillPresentScreen() {
    core::log("bannerViewWillPresentScreen");
    setAlpha(1);
}

void AdBannerView::bannerViewWillDismissScreen() {
    core::log("bannerViewWillDismissScreen");
    setAlpha(0);
}

void AdBannerView::bannerViewDidDismissScreen() {
    core::log("bannerViewDidDismissScreen");
    setAlpha(1);
}

void AdBannerView::bannerViewDidRecordClick() {
    loadRequest(requestedWidth_);
    core::log("bannerViewDidRecordClick");
}

void AdBannerView::bannerViewDidRecordImpression() { core::log("bannerViewDidRecordImpression"); }

}  // namespace pellix
