/*
 * A finished tap on a native ad's view becomes a click: the recognizer added in the constructor
 * calls recordClick, which passes the kept ad, if any, to openDestination.
 */
#include "platform/ads/UnifiedNativeAdView.hpp"

#include "platform/core/Console.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix::ads {

UnifiedNativeAdView::UnifiedNativeAdView(core::Rect2D frame) : ui::View(frame) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, [this](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() == ui::GestureState::ended) recordClick();
    });
    addGestureRecognizer(tap);
}

bool openDestination(const NativeAd& ad) {
    if (!ad.destination) return false;
    core::log("AD: native ad of " + ad.adUnitID + " clicked: " + *ad.destination);
    // The callback holds its own copy of the destination, so it does not rely on the ad staying in
    // place. True means handed over, not opened.
    media::URLOpener::shared().open(*ad.destination, [destination = *ad.destination](bool opened) {
        if (!opened) core::log(core::LogLevel::warning, "AD: nothing opens " + destination);
    });
    return true;
}

bool UnifiedNativeAdView::recordClick() { return nativeAd_ && openDestination(*nativeAd_); }

}  // namespace pellix::ads
