#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdProvider.hpp"
#include "platform/image/Image.hpp"

namespace pellix::ui {
class GestureRecognizer;
class View;
}  // namespace pellix::ui

namespace pellix::ads {

// A native ad of the second ad network, as that network hands it to the app. No such network is
// called here: a house ad of the provider stands in, so its layout and fill can be shown. Main
// thread only.
class PartnerNativeAd : public std::enable_shared_from_this<PartnerNativeAd> {
public:
    // Hears how a load ended; a load answers once, on the main queue.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void nativeAdDidLoad(PartnerNativeAd&) {}
        virtual void nativeAdDidFail(PartnerNativeAd&, const std::string& errorDescription) {}
    };
    // Whether the ad's pictures are fetched with it (`all`) or when shown.
    enum class MediaCachePolicy { none, all };

    static std::shared_ptr<PartnerNativeAd> initWithPlacementID(std::string placementID,
                                                                std::shared_ptr<AdProvider> provider = AdProvider::shared());

    const std::string& placementID() const { return placementID_; }
    std::weak_ptr<Delegate> delegate;
    void loadAdWithMediaCachePolicy(MediaCachePolicy policy);
    std::optional<MediaCachePolicy> mediaCachePolicy() const { return mediaCachePolicy_; }
    bool isAdValid() const { return ad_.has_value(); }

    // The assets, once loaded: the advertiser's name (the ad's own, else its headline), the social
    // context (its store), the call to action, the body, the icon and the media.
    std::string advertiserName() const;
    std::string socialContext() const;
    std::string callToAction() const;
    std::string bodyText() const;
    img::ImagePtr iconImage() const;
    img::ImagePtr mediaImage() const;

    // Ties the ad to the view that shows it: a tap on one of the clickable views opens the ad's
    // destination. A view tied before is let go first.
    void registerViewForInteraction(ui::View& view, std::vector<std::shared_ptr<ui::View>> clickableViews);
    void unregisterView();
    const ui::View* registeredView() const { return registeredView_; }

private:
    PartnerNativeAd(std::string placementID, std::shared_ptr<AdProvider> provider)
        : placementID_(std::move(placementID)), provider_(std::move(provider)) {}

    std::string placementID_;
    std::shared_ptr<AdProvider> provider_;
    std::optional<MediaCachePolicy> mediaCachePolicy_;
    std::optional<NativeAd> ad_;
    const ui::View* registeredView_ = nullptr;
    struct Click {
        std::weak_ptr<ui::View> view;
        const ui::GestureRecognizer* recognizer;
    };
    std::vector<Click> clicks_;
};

}  // namespace pellix::ads
