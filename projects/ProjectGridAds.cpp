/*
 * Loads the native ads of the project grid. `loadNativeAd` remembers the screen, reads both
 * placement types from the sources and passes each to `load`, which asks that placement's own
 * manager for an ad. The reachability observer repeats the same call with the remembered screen,
 * so it relies on an earlier `loadNativeAd` for one. The partner ad runs apart from this and only
 * logs its failures.
 */
#include "projects/ProjectGridAds.hpp"

#include "platform/core/Console.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "services/AdvertiseIDs.hpp"

namespace pellix {

ProjectGridAdSources ProjectGridAdSources::shared() {
    return {[] { return RemoteConfigManager::sharedInstance().nativeADInProjectCellType(); },
            [] { return RemoteConfigManager::sharedInstance().nativeADInProjectFooterType(); },
            [] { return net::ZVRInternetConnection::sharedInstance().isInternetConnected(); }, ads::AdProvider::shared()};
}

void ProjectGridAds::registerRechabilityNotification() {
    reachability_ = core::NotificationCenter::defaultCenter().addObserver(
        net::kReachabilityChangedNotification, [this](const core::Notification&) {
            // The notification reports a change either way, so the connection is asked for first.
            // `vcParent_` is copied into the by-value parameter, and the move inside puts the same
            // screen back.
            if (sources_.isConnected()) loadNativeAd(vcParent_);
        });
}

void ProjectGridAds::loadNativeAd(std::weak_ptr<ui::ViewController> vcParent) {
    vcParent_ = std::move(vcParent);
    load(cell_, sources_.cellType());
    load(footer_, sources_.footerType());
}

void ProjectGridAds::load(Placement& placement, NativeAdType type) {
    placement.type = type;
    // The type is stored before this return, so the getters report the latest configuration even
    // when nothing is loaded. A failed load leaves `loaded` false, and the next call tries again.
    if (type == NativeAdType::none || placement.loaded) return;
    if (!placement.manager) placement.manager = std::make_shared<ZVRNativeAdManager>(sources_.provider);
    auto holder = std::make_shared<ZVRNativeAdvanceAd>(vcParent_, placement.adViewNibName);
    holder->setStrNAdID(AdvertiseIDs::adNativeId());
    // The manager is the placement's alone: its answer cannot outlive the placement.
    placement.manager->loadNativeForSettingInfo(holder, [&placement](bool success) { placement.loaded = success; });
}

void ProjectGridAds::loadPartnerNativeAd(const std::string& placementID) {
    struct Report : ads::PartnerNativeAd::Delegate {
        void nativeAdDidFail(ads::PartnerNativeAd&, const std::string& errorDescription) override { core::log(errorDescription); }
    };
    if (!partnerReport_) partnerReport_ = std::make_shared<Report>();
    partnerAd_ = ads::PartnerNativeAd::initWithPlacementID(placementID, sources_.provider);
    // Set before the load starts, so that a failure reported at once is logged too.
    partnerAd_->delegate = partnerReport_;
    partnerAd_->loadAdWithMediaCachePolicy(ads::PartnerNativeAd::MediaCachePolicy::all);
}

}  // namespace pellix
