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

bool UnifiedNativeAdView::recordClick() {
    if (!nativeAd_ || !nativeAd_->destination) return false;
    core::log("AD: native ad of " + nativeAd_->adUnitID + " clicked: " + *nativeAd_->destination);
    media::URLOpener::shared().open(*nativeAd_->destination, [destination = *nativeAd_->destination](bool opened) {
        if (!opened) core::log(core::LogLevel::warning, "AD: nothing opens " + destination);
    });
    return true;
}

}  // namespace pellix::ads
