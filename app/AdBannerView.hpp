#pragma once
#include <string>

#include "platform/ui/View.hpp"
#include "services/AdvertiseIDs.hpp"

namespace pellix {

// The editor's banner until ads come: a view of the banner's size that loads nothing, so it stays
// invisible (alpha 0) and the editor works on. Its callbacks are the ad layer's.
class AdBannerView : public ui::View {
public:
    static constexpr double standardWidth = 320;
    static constexpr double height = AdvertiseIDs::bannerHeight;

    explicit AdBannerView(core::Size2D size = {standardWidth, height});

    // A new plain request at the width: nothing arrives here.
    void loadRequest(double width);

    void bannerViewDidReceiveAd();
    void bannerViewDidFailToReceiveAdWithError(const std::string& description);
    void bannerViewWillPresentScreen();
    void bannerViewWillDismissScreen();
    void bannerViewDidDismissScreen();
    void bannerViewDidRecordClick();
    void bannerViewDidRecordImpression();

private:
    double requestedWidth_ = standardWidth;
};

}  // namespace pellix
