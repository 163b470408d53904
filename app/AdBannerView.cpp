/*
 * Sends numbered requests for the banner ad and routes the answers through the callbacks, which
 * set the view's alpha. The constructor lays the headline over the picture and hooks up the tap;
 * loadRequest asks the provider, didLoad sorts the answer, and a click starts the next request.
 * The constructor itself loads nothing. The view must be owned by a shared_ptr before loadRequest
 * is called, because the answer finds its way back through weak_from_this.
 */
#include "app/AdBannerView.hpp"

#include "platform/core/Console.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix {

namespace ad_banner {
// The headline stands right of the advertiser's mark at the picture's left, as wide as the rest.
constexpr double markShare = 0.22, rightInset = 12;
}

AdBannerView::AdBannerView(core::Size2D size, std::shared_ptr<ads::AdProvider> provider)
    : ui::View({{0, 0}, size}),
      provider_(provider ? std::move(provider) : ads::AdProvider::shared()),
      adUnitID_(AdvertiseIDs::adBannerId()),
      picture_(std::make_shared<ui::ImageView>()),
      headline_(std::make_shared<ui::Label>()) {
    setAlpha(0);
    // An aspect-filled picture can be larger than the view on one axis, so the overflow is cut at
    // the banner's edge.
    setClipsToBounds(true);
    picture_->setContentMode(ui::ContentMode::scaleAspectFill);
    picture_->setLayoutRule([](const ui::View& banner) { return banner.bounds(); });
    addSubview(picture_);
    headline_->setFont(ui::Font::boldSystemFont(16));
    headline_->setTextColor(ui::Color::white());
    headline_->setNumberOfLines(1);
    headline_->setLineBreakMode(ui::LineBreakMode::truncateTail);
    headline_->setUserInteractionEnabled(false);
    headline_->setLayoutRule([](const ui::View& banner) {
        const core::Rect2D b = banner.bounds();
        // At the standard width of 320 the headline starts at 70.4 and is 320 - 70.4 - 12 = 237.6
        // wide.
        const double left = b.width() * ad_banner::markShare;
        return core::Rect2D{{left, 0}, {b.width() - left - ad_banner::rightInset, b.height()}};
    });
    addSubview(headline_);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, [this](ui::GestureRecognizer& recognizer) {
        // Without a picture there is no ad to click, so a tap before the first ad has arrived
        // counts for nothing.
        if (recognizer.state() == ui::GestureState::ended && picture_->image()) bannerViewDidRecordClick();
    });
    addGestureRecognizer(tap);
}

void AdBannerView::loadRequest(double width) {
    requestedWidth_ = width;
    // The closure keeps this number by value and holds the view weakly, so an answer that comes
    // after the banner is gone is simply dropped.
    const auto request = ++request_;
    std::weak_ptr<ui::View> weak = weak_from_this();
    provider_->loadBanner(adUnitID_, [weak, request](core::Result<ads::BannerAd> result) {
        if (const auto view = weak.lock()) static_cast<AdBannerView&>(*view).didLoad(request, result);
    });
}

void AdBannerView::didLoad(unsigned long long request, const core::Result<ads::BannerAd>& result) {
    // With requests 1 and 2 both under way request_ is 2, so answer 1 is ignored whether it is an
    // ad or an error, and cannot replace or hide what answer 2 brings.
    if (request != request_) return;
    if (!result) {
        bannerViewDidFailToReceiveAdWithError(result.error());
        return;
    }
    // Picture and headline are set before bannerViewDidReceiveAd raises the alpha, so a hidden
    // banner comes up with its new content.
    picture_->setImage(result->picture);
    headline_->setText(result->headline);
    bannerViewDidReceiveAd();
    bannerViewDidRecordImpression();
}

img::ImagePtr AdBannerView::adPicture() const { return picture_->image(); }

const std::string& AdBannerView::adHeadline() const { return headline_->text(); }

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
    // A house ad opens nothing: the blink is the click's sign.
    const std::weak_ptr<ui::View> weak = weak_from_this();
    // Each half takes 0.15 s: down to 0.4, then back to 1. The way back is skipped when the alpha
    // is 0 by then, so a failed load that hid the banner during the first half is not undone by
    // the blink.
    ui::View::animate(clickBlinkSeconds / 2, [this] { setAlpha(0.4); }, [weak](bool) {
        if (auto banner = weak.lock(); banner && banner->alpha() > 0)
            ui::View::animate(clickBlinkSeconds / 2, [banner] { banner->setAlpha(1); });
    });
    loadRequest(requestedWidth_);
    core::log("bannerViewDidRecordClick");
}

void AdBannerView::bannerViewDidRecordImpression() { core::log("bannerViewDidRecordImpression"); }

}  // namespace pellix
