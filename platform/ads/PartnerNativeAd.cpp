/*
 * Offers an ad from an AdProvider as a placement with a delegate, separate assets and registered
 * views. A successful load stores the ad, and the asset methods read from it, giving empty text or
 * null until then. The load and tap handlers hold the object weakly, so neither keeps it alive.
 */
#include "platform/ads/PartnerNativeAd.hpp"

#include "platform/ads/UnifiedNativeAdView.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix::ads {

std::shared_ptr<PartnerNativeAd> PartnerNativeAd::initWithPlacementID(std::string placementID,
                                                                      std::shared_ptr<AdProvider> provider) {
    // The constructor is private, which rules out make_shared; weak_from_this needs the object to
    // be owned by a shared_ptr.
    return std::shared_ptr<PartnerNativeAd>(new PartnerNativeAd(std::move(placementID), std::move(provider)));
}

void PartnerNativeAd::loadAdWithMediaCachePolicy(MediaCachePolicy policy) {
    mediaCachePolicy_ = policy;
    // If the ad is released before the answer comes, the answer is dropped and no delegate is
    // called.
    provider_->loadNative(placementID_, {}, [weak = weak_from_this()](core::Result<NativeAd> result) {
        const auto self = weak.lock();
        if (!self) return;
        // Looked up when the answer arrives, so a delegate set after the load began still hears
        // it.
        const auto delegate = self->delegate.lock();
        if (!result) {
            if (delegate) delegate->nativeAdDidFail(*self, result.error());
            return;
        }
        // Stored before the delegate is told, so it can read the assets inside its callback. A
        // failed load leaves an earlier ad in place.
        self->ad_ = std::move(result).value();
        if (delegate) delegate->nativeAdDidLoad(*self);
    });
}

std::string PartnerNativeAd::advertiserName() const {
    return ad_ ? ad_->advertiser.value_or(ad_->headline) : std::string();
}
std::string PartnerNativeAd::socialContext() const { return ad_ ? ad_->store.value_or("") : std::string(); }
std::string PartnerNativeAd::callToAction() const { return ad_ ? ad_->callToAction : std::string(); }
std::string PartnerNativeAd::bodyText() const { return ad_ ? ad_->body : std::string(); }
img::ImagePtr PartnerNativeAd::iconImage() const { return ad_ ? ad_->icon : nullptr; }
img::ImagePtr PartnerNativeAd::mediaImage() const { return ad_ ? ad_->mediaImage : nullptr; }

void PartnerNativeAd::registerViewForInteraction(ui::View& view, std::vector<std::shared_ptr<ui::View>> clickableViews) {
    // Without this, registering the same view twice would leave two recognizers on it, and one tap
    // would open the destination twice.
    unregisterView();
    registeredView_ = &view;
    for (const auto& clickable : clickableViews) {
        if (!clickable) continue;
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget(this, [weak = weak_from_this()](ui::GestureRecognizer& recognizer) {
            const auto self = weak.lock();
            // The ad is read at tap time, so after another load the tap opens the newer ad's
            // destination.
            if (self && self->ad_ && recognizer.state() == ui::GestureState::ended) openDestination(*self->ad_);
        });
        clickable->setUserInteractionEnabled(true);
        clickable->addGestureRecognizer(tap);
        clicks_.push_back({clickable, tap.get()});
    }
}

void PartnerNativeAd::unregisterView() {
    // The raw recognizer pointer is used only if its view still exists; for a view already gone
    // there is nothing to remove.
    for (const Click& click : clicks_)
        if (const auto view = click.view.lock()) view->removeGestureRecognizer(click.recognizer);
    clicks_.clear();
    registeredView_ = nullptr;
}

}  // namespace pellix::ads
