#include "services/NativeAdCVCell.hpp"

#include "platform/net/ZVRInternetConnection.hpp"
#include "services/NativeAdWrapper.hpp"

namespace pellix {

NativeAdCVCell::NativeAdCVCell(core::Rect2D frame, NativeAdWrapper* wrapper, std::function<bool()> isConnected)
    : ui::CollectionViewCell(frame),
      wrapper_(wrapper ? wrapper : &NativeAdWrapper::shared()),
      isConnected_(isConnected ? std::move(isConnected)
                               : [] { return net::ZVRInternetConnection::sharedInstance().isInternetConnected(); }) {
    setClipsToBounds(true);
    layer().setCornerRadius(8);
    nativeAdViewContainer = std::make_shared<ui::View>();
    nativeAdViewContainer->setLayoutRule([](const ui::View& parent) { return parent.bounds(); });
    contentView().addSubview(nativeAdViewContainer);
}

void NativeAdCVCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    if (isLoadedNative || !nativeAdViewContainer) return;
    // The ad view is given the container's frame, which the layout rules set only after this pass:
    // the container takes the cell's size here, and a cell not yet given a size (nothing of it is
    // drawn) waits for one.
    if (bounds().isEmpty()) return;
    contentView().setFrame(bounds());
    nativeAdViewContainer->setFrame(contentView().bounds());
    isLoadedNative = true;
    std::weak_ptr<ui::View> weak = weak_from_this();
    wrapper_->showNativeAd(nativeAdViewContainer, nativeAdViewContainer->bounds(), [weak](bool placed) {
        if (auto cell = weak.lock()) static_cast<NativeAdCVCell&>(*cell).didShow(placed);
    });
}

void NativeAdCVCell::didShow(bool placed) {
    if (placed) return;
    reachability_ = core::NotificationCenter::defaultCenter().addObserver(
        net::kReachabilityChangedNotification, [this](const core::Notification&) {
            if (!isConnected_()) return;
            reachability_.reset();
            isLoadedNative = false;
            setNeedsLayout();
        });
}

}  // namespace pellix
