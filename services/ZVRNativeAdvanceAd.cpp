/*
 * Both constructors leave nativeAdView non-null, so code filling a new holder's view needs no
 * branch for a missing layout; strNAdID stays empty until setStrNAdID is called.
 */
#include "services/ZVRNativeAdvanceAd.hpp"

#include "services/NativeAdLayouts.hpp"

namespace pellix {

ZVRNativeAdvanceAd::ZVRNativeAdvanceAd(std::weak_ptr<ui::ViewController> parent, const std::string& adViewNibName)
    : vcParent(std::move(parent)), nativeAdView(makeNativeAdLayout(adViewNibName)) {
    if (!nativeAdView) nativeAdView = std::make_shared<ads::UnifiedNativeAdView>();
}

ZVRNativeAdvanceAd::ZVRNativeAdvanceAd(std::weak_ptr<ui::ViewController> parent)
    : vcParent(std::move(parent)), nativeAdView(std::make_shared<ads::UnifiedNativeAdView>()) {}

}  // namespace pellix
