#pragma once
#include <functional>
#include <memory>

#include "platform/ads/AdProvider.hpp"
#include "platform/ads/PartnerNativeAd.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/ViewController.hpp"
#include "services/RemoteConfigManager.hpp"
#include "services/ZVRNativeAdManager.hpp"

namespace pellix {

// Where the project grid's native-ad answers come from: the remote configuration's placement
// types, the reachability service and the process's ad layer, unless a test gives others.
struct ProjectGridAdSources {
    std::function<NativeAdType()> cellType;
    std::function<NativeAdType()> footerType;
    std::function<bool()> isConnected;
    std::shared_ptr<ads::AdProvider> provider;

    static ProjectGridAdSources shared();
};

// The project grid's two native-ad placements, an ad cell among the projects and an ad footer:
// each loads its ad when the remote configuration switches it on, and again when the connection
// comes back. The configuration switches neither on, so the grid shows no ad and its items stay
// the projects, one to one. Main thread only.
class ProjectGridAds {
public:
    static constexpr const char* cellAdViewNibName = "GNAdViewPrjectCell";
    static constexpr const char* footerAdViewNibName = "GNAdViewProjectFooter";

    explicit ProjectGridAds(ProjectGridAdSources sources) : sources_(std::move(sources)) {}

    // From now on, each time the connection comes back the placements load again.
    void registerRechabilityNotification();
    // Reads the two placement types and loads the ads of those switched on and not yet loaded;
    // `vcParent` is the screen the ads are asked for.
    void loadNativeAd(std::weak_ptr<ui::ViewController> vcParent);

    // Loads the second network's native ad for the placement, its media with it: a failure is
    // logged with its description, a success changes nothing on screen. Nothing asks for it yet.
    void loadPartnerNativeAd(const std::string& placementID);
    const std::shared_ptr<ads::PartnerNativeAd>& partnerNativeAd() const { return partnerAd_; }

    NativeAdType nativeAdTypeForCell() const { return cell_.type; }
    NativeAdType nativeAdTypeForFooter() const { return footer_.type; }
    bool adCellLoaded() const { return cell_.loaded; }
    bool adFooterLoaded() const { return footer_.loaded; }

private:
    struct Placement {
        explicit Placement(const char* nibName) : adViewNibName(nibName) {}
        const char* adViewNibName;
        NativeAdType type = NativeAdType::none;
        bool loaded = false;
        std::shared_ptr<ZVRNativeAdManager> manager;
    };
    void load(Placement& placement, NativeAdType type);

    ProjectGridAdSources sources_;
    Placement cell_{cellAdViewNibName};      // the grid's `nAdmanagerCell`
    Placement footer_{footerAdViewNibName};  // the grid's `nAdmanagerFooter`
    std::weak_ptr<ui::ViewController> vcParent_;
    std::shared_ptr<core::ObserverToken> reachability_;
    std::shared_ptr<ads::PartnerNativeAd> partnerAd_;
    std::shared_ptr<ads::PartnerNativeAd::Delegate> partnerReport_;
};

}  // namespace pellix
