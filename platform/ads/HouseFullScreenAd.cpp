#include "platform/ads/HouseFullScreenAd.hpp"

#include "platform/ads/HouseAdViewController.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ads {

HouseFullScreenAd::HouseFullScreenAd(std::string adUnitID, img::ImagePtr picture, std::string headline,
                                     std::string callToAction)
    : adUnitID_(std::move(adUnitID)),
      picture_(std::move(picture)),
      headline_(std::move(headline)),
      callToAction_(std::move(callToAction)) {}

void HouseFullScreenAd::presentFromRootViewController(ui::ViewController& controller) {
    const auto delegate = fullScreenContentDelegate();
    if (presented_) {
        if (delegate) delegate->adDidFailToPresentFullScreenContent(*this, "The ad has already been shown.");
        return;
    }
    // One ad at a time: another one over an ad still on screen would hide it, and closing the top
    // one would bring the other back as if it were new.
    const ui::View* window = controller.isViewLoaded() ? controller.view().window() : nullptr;
    if (window && HouseAdViewController::shownIn(*window)) {
        if (delegate) delegate->adDidFailToPresentFullScreenContent(*this, "Another full-screen ad is on screen.");
        return;
    }
    // The screen's Close holds the ad: it lives as long as the screen is up, and the action runs once.
    auto screen = std::make_shared<HouseAdViewController>(picture_, headline_, callToAction_,
                                                          [self = shared_from_this()] { self->close(); });
    controller.present(screen, false);
    if (!screen->presentingViewController()) {
        if (delegate) delegate->adDidFailToPresentFullScreenContent(*this, "The screen cannot present the ad.");
        return;
    }
    presented_ = true;
    screen_ = screen;
    if (delegate) delegate->adWillPresentFullScreenContent(*this);
}

void HouseFullScreenAd::close() {
    const auto screen = std::exchange(screen_, {}).lock();
    if (!screen) return;
    // The ad keeps itself alive until its delegate has heard of the dismissal.
    screen->dismiss(false, [self = shared_from_this()] {
        if (auto delegate = self->fullScreenContentDelegate()) delegate->adDidDismissFullScreenContent(*self);
    });
}

}  // namespace pellix::ads
