#pragma once
#include <memory>
#include <string>

#include "platform/ads/UnifiedNativeAdView.hpp"

namespace pellix {

// What marks a native ad as one in its layout.
inline constexpr const char* adBadgeText = "Ad";

// The layouts of native ad views, by the name of their interface file: "GNAdMusicCell", the home
// screen's feature-list ad, and "GNAdViewPrjectCell", the project grid's ad cell (a tile: the
// media with the "Ad" badge, the headline beneath, the call to action at the bottom);
// "GNAdViewPromotion", the promotion strip's ad card (the media over the card, a band of icon,
// headline, body and call to action along its bottom); and "GNAdViewProjectFooter", the project
// grid's ad footer (a band: the media, headline and body, the call to action on the right).
// Nothing for a name without a layout.
std::shared_ptr<ads::UnifiedNativeAdView> makeNativeAdLayout(const std::string& name);

}  // namespace pellix
