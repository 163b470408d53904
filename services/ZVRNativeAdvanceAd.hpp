#pragma once
#include <memory>
#include <string>

#include "platform/ads/UnifiedNativeAdView.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// What a native-ad request is for: the screen it shows on, the view the ad is drawn in and the
// ad unit.
struct ZVRNativeAdvanceAd {
    // The view is the layout of that interface file; an empty native ad view when there is none.
    ZVRNativeAdvanceAd(std::weak_ptr<ui::ViewController> parent, const std::string& adViewNibName);
    explicit ZVRNativeAdvanceAd(std::weak_ptr<ui::ViewController> parent);

    void setStrNAdID(std::string adUnit) { strNAdID = std::move(adUnit); }

    std::weak_ptr<ui::ViewController> vcParent;
    std::shared_ptr<ads::UnifiedNativeAdView> nativeAdView;
    std::string strNAdID;
};

}  // namespace pellix
