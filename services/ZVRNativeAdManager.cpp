/*
 * Requests a native ad and fills the holder's ad view with it. loadNativeForSettingInfo stores the
 * holder and the completion, and refreshNativeAd sends the request; an ad goes through didReceive
 * and fill before the completion hears true, while an error leads straight to false. request_
 * numbers the requests, so that only the answer to the latest one has an effect. The remaining
 * methods choose the star picture, fit video media into its container and style the finished view.
 */
#include "services/ZVRNativeAdManager.hpp"

#include <array>

#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"

namespace pellix {

namespace native_ad_manager {

// A missing text hides the label, and a later ad that has one shows it again. An empty text that
// is present leaves the label visible. Layouts without this label pass null.
void setText(const std::shared_ptr<ui::Label>& label, const std::optional<std::string>& text) {
    if (!label) return;
    label->setText(text.value_or(""));
    label->setHidden(!text);
}

}  // namespace native_ad_manager

ZVRNativeAdManager::ZVRNativeAdManager(std::shared_ptr<ads::AdProvider> provider) : provider_(std::move(provider)) {}

ZVRNativeAdManager& ZVRNativeAdManager::sharedInstance() {
    // Held by a shared pointer, as a request's answer finds its manager through a weak one.
    static const auto* manager =
        new std::shared_ptr<ZVRNativeAdManager>(std::make_shared<ZVRNativeAdManager>(ads::AdProvider::shared()));
    return **manager;
}

// Replaces the holder and the completion of a load still under way. Once the new request is sent,
// the older answer is ignored and its completion never runs, so a caller that needs every
// completion has to wait for one load to end before starting another.
void ZVRNativeAdManager::loadNativeForSettingInfo(std::shared_ptr<ZVRNativeAdvanceAd> holder, Completion completion) {
    nAdvanceAd_ = std::move(holder);
    loadingCompletion_ = std::move(completion);
    refreshNativeAd();
}

// Can be called again for the same holder: the stored completion is kept after it runs, so it
// hears the result of each refresh that is not overtaken.
void ZVRNativeAdManager::refreshNativeAd() {
    if (!nAdvanceAd_) return;
    const ads::VideoOptions videoOptions{.startMuted = true};
    const std::string adUnit = nAdvanceAd_->strNAdID;
    core::log("ZVRNAd: loading native ad for unit " + adUnit);
    boolNAdLoaded_ = false;
    // If request 1 is still open when a refresh makes request_ 2, the answer to 1 finds 1 != 2 and
    // is dropped, whether it brings an ad or an error.
    const auto request = ++request_;
    provider_->loadNative(adUnit, videoOptions, [weak = weak_from_this(), request, adUnit](core::Result<ads::NativeAd> result) {
        const auto self = weak.lock();
        if (!self || request != self->request_) return;
        core::log("ZVRNAd: adLoaderDidFinishLoading ==> " + adUnit);
        if (result) {
            self->didReceive(*result);
            return;
        }
        core::log("ZVRNAd: didFailToReceiveAdWithError ==> " + result.error());
        if (self->loadingCompletion_) self->loadingCompletion_(false);
    });
}

void ZVRNativeAdManager::didReceive(const ads::NativeAd& ad) {
    core::log("ZVRNAd: didReceiveUnifiedNativeAd");
    // The view is filled and the flag set before the completion runs, so a completion that takes
    // nativeAdView() gets a view with its contents in place.
    nativeAdView_ = nAdvanceAd_->nativeAdView;
    fill(*nativeAdView_, ad);
    core::log("ZVRNAd: native ad filled for unit " + ad.adUnitID);
    boolNAdLoaded_ = true;
    if (loadingCompletion_) loadingCompletion_(true);
}

// A layout need not have every part, so each is checked before use. The optional assets set their
// part's hidden state both ways, which matters when a view is filled a second time.
void ZVRNativeAdManager::fill(ads::UnifiedNativeAdView& view, const ads::NativeAd& ad) {
    view.setNativeAd(ad);
    if (view.headlineView) view.headlineView->setText(ad.headline);
    if (view.bodyView) view.bodyView->setText(ad.body);
    if (view.callToActionView) view.callToActionView->setTitle(ad.callToAction, ui::controlStateNormal);
    if (view.mediaView) view.mediaView->setImage(ad.mediaImage);
    if (ad.hasVideoContent) {
        // Just video ads get a frame by aspect ratio; for the others the media view keeps the rule
        // its layout gave it.
        adjustMediaViewForAspectRatio(view, ad.mediaAspectRatio);
        ad.videoController->delegate = weak_from_this();
        core::log("ZVRNAd: Ad contains a video asset.");
    } else {
        core::log("ZVRNAd: Ad does not contain a video.");
    }
    if (view.iconView) {
        view.iconView->setImage(ad.icon);
        view.iconView->setHidden(!ad.icon);
    }
    if (view.starRatingView) {
        view.starRatingView->setImage(imageForStars(ad.starRating));
        view.starRatingView->setHidden(!ad.starRating);
    }
    native_ad_manager::setText(view.storeView, ad.store);
    native_ad_manager::setText(view.priceView, ad.price);
    native_ad_manager::setText(view.advertiserView, ad.advertiser);
    if (view.callToActionView) view.callToActionView->setUserInteractionEnabled(false);
    if (view.mediaView) view.mediaView->setUserInteractionEnabled(true);
}

void ZVRNativeAdManager::videoControllerDidEndVideoPlayback(ads::VideoController&) { core::log("ZVRNAd: Video playback has ended."); }

std::optional<std::string> ZVRNativeAdManager::starPictureName(std::optional<double> rating) {
    if (!rating) return std::nullopt;
    constexpr std::array<std::pair<double, const char*>, 4> steps{
        {{5, "stars_5"}, {4.5, "stars_4_5"}, {4, "stars_4"}, {3.5, "stars_3_5"}}};
    for (const auto& [lowest, name] : steps)
        if (*rating >= lowest) return std::string(name);
    return std::nullopt;
}

// Gives null when the rating has no picture, and also when the file is missing or does not load;
// the latter two are logged.
img::ImagePtr ZVRNativeAdManager::imageForStars(std::optional<double> rating) {
    const auto name = starPictureName(rating);
    if (!name) return nullptr;
    const auto file = core::Bundle::path(*name + ".png");
    auto image = file ? img::Image::load(*file) : core::Result<img::ImagePtr>(core::Error{"missing"});
    if (!image) {
        core::log("ZVRNAd: no star picture " + *name);
        return nullptr;
    }
    return std::move(image).value();
}

// The largest frame of the given ratio (width over height) that fits the container, centred. In
// 100 × 100 a ratio of 2 would need a width of 200, so the width is the limit: 100 × 50 at (0,
// 25). A ratio of 0.5 gives 50 × 100 at (25, 0). A ratio of 0 takes the second branch, so nothing
// is divided by it and the width is 0.
core::Rect2D ZVRNativeAdManager::mediaFrame(core::Size2D container, double aspectRatio) {
    const double w = container.width, h = container.height;
    const core::Size2D size = h * aspectRatio > w ? core::Size2D{w, w / aspectRatio} : core::Size2D{h * aspectRatio, h};
    return {{(w - size.width) / 2, (h - size.height) / 2}, size};
}

void ZVRNativeAdManager::adjustMediaViewForAspectRatio(ads::UnifiedNativeAdView& view, double aspectRatio) {
    if (!view.mediaView) return;
    auto rule = [aspectRatio](const ui::View& container) { return mediaFrame(container.bounds().size, aspectRatio); };
    // The frame is set at once if there is a container already; the rule below then replaces the
    // layout's own and refits the media whenever the container is laid out.
    if (const ui::View* container = view.mediaView->superview()) view.mediaView->setFrame(rule(*container));
    view.mediaView->setLayoutRule(rule);
}

// Touches just the view's border and corners, so it can be applied before or after filling;
// clipping cuts the contents to the rounded corners.
void ZVRNativeAdManager::adjustAdView(ads::UnifiedNativeAdView& view) {
    view.layer().setCornerRadius(6);
    view.layer().setBorderColor(ui::Color{0.83, 0.83, 0.83, 1});
    view.layer().setBorderWidth(1);
    view.setClipsToBounds(true);
}

}  // namespace pellix
