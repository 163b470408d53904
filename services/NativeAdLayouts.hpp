#pragma once
#include <memory>
#include <string>

#include "platform/ads/UnifiedNativeAdView.hpp"

namespace pellix {

// What marks a native ad as one in its layout.
inline constexpr const char* adBadgeText = "Ad";

// The layouts of native ad views, by the name of their interface file: "GNAdMusicCell", the home
// screen's feature-list ad (the media with the "Ad" badge, the headline beneath, the call to
// action at the bottom), and "GNAdViewPromotion", the promotion strip's ad card (the media over the
// card, a band of icon, headline, body and call to action along its bottom). Nothing for a name
// without a layout.
std::shared_ptr<ads::UnifiedNativeAdView> makeNativeAdLayout(const std::string& name);

}  // namespace pellix
