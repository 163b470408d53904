#include "app/AdBannerView.hpp"

#include "platform/core/Console.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix {

AdBannerView::AdBannerView(core::Size2D size, std::shared_ptr<ads::AdProvider> provider)
    : ui::View({{0, 0}, size}),
      provider_(provider ? std::move(provider) : ads::AdProvider::shared()),
      adUnitID_(AdvertiseIDs::adBannerId()),
      picture_(std::make_shared<ui::ImageView>()) {
    setAlpha(0);
    setClipsToBounds(true);
    picture_->setContentMode(ui::ContentMode::scaleAspectFill);
    picture_->setLayoutRule([](const ui::View& banner) { return banner.bounds(); });
    addSubview(picture_);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, [this](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() == ui::GestureState::ended && picture_->image()) bannerViewDidRecordClick();
    });
    addGestureRecognizer(tap);
}

void AdBannerView::loadRequest(double width) {
    requestedWidth_ = width;
    const auto request = ++request_;
    std::weak_ptr<ui::View> weak = weak_from_this();
    provider_->loadBanner(adUnitID_, [weak, request](core::Result<ads::BannerAd> result) {
        if (const auto view = weak.lock()) static_cast<AdBannerView&>(*view).didLoad(request, result);
    });
}

void AdBannerView::didLoad(unsigned long long request, const core::Result<ads::BannerAd>& result) {
    if (request != request_) return;
    if (!result) {
        bannerViewDidFailToReceiveAdWithError(result.error());
        return;
    }
    picture_->setImage(result->picture);
    bannerViewDidReceiveAd();
    bannerViewDidRecordImpression();
}

img::ImagePtr AdBannerView::adPicture() const { return picture_->image(); }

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
