#pragma once
#include <memory>
#include <string>

#include "platform/ads/FullScreenAd.hpp"
#include "platform/image/Image.hpp"

namespace pellix::ads {

class HouseAdViewController;

// An interstitial or app-open house ad: presents a HouseAdViewController over the window of the
// screen it is presented from, once. While presented, the screen keeps the ad alive (as an ad
// network's SDK keeps a presented ad), so whoever loaded it need not hold it for its Close to work.
class HouseFullScreenAd : public FullScreenAd, public std::enable_shared_from_this<HouseFullScreenAd> {
public:
    HouseFullScreenAd(std::string adUnitID, img::ImagePtr picture, std::string headline, std::string callToAction);

    const std::string& adUnitID() const override { return adUnitID_; }
    void presentFromRootViewController(ui::ViewController& controller) override;
    const std::string& headline() const { return headline_; }

    // The screen while the ad is shown (tests close it through its button).
    std::shared_ptr<HouseAdViewController> presentedScreen() const { return screen_.lock(); }

private:
    void close();

    std::string adUnitID_;
    img::ImagePtr picture_;
    std::string headline_;
    std::string callToAction_;
    bool presented_ = false;
    std::weak_ptr<HouseAdViewController> screen_;  // the screen owns the ad, not the other way
};

}  // namespace pellix::ads
