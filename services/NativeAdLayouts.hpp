#pragma once
#include <memory>
#include <string>

#include "platform/ads/UnifiedNativeAdView.hpp"

namespace pellix {

// The layouts of native ad views, by the name of their interface file: "GNAdMusicCell", the home
// screen's feature-list ad (icon, headline, advertiser and stars over the media, the call to
// action beneath), and "GNAdViewPromotion", the promotion strip's ad card (the media over the
// card, a band of icon, headline, body and call to action along its bottom). Nothing for a name
// without a layout.
std::shared_ptr<ads::UnifiedNativeAdView> makeNativeAdLayout(const std::string& name);

}  // namespace pellix
