#pragma once
#include <functional>
#include <memory>

#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/CollectionViewCell.hpp"

namespace pellix {

class NativeAdWrapper;

// The home screen's feature-list cell that shows the native ad: the first time it lays out it asks
// the wrapper for an ad in its container. When none came, it asks again once the connection comes
// back, so a failure at launch does not leave the cell empty for good.
class NativeAdCVCell : public ui::CollectionViewCell {
public:
    // The wrapper and the connection test are the shared ones unless given.
    explicit NativeAdCVCell(core::Rect2D frame = {}, NativeAdWrapper* wrapper = nullptr,
                            std::function<bool()> isConnected = {});

    void layoutSubviews() override;

    std::shared_ptr<ui::View> nativeAdViewContainer;
    bool isLoadedNative = false;

    static constexpr const char* reuseIdentifier = "NativeAdCVCell";

private:
    void didShow(bool placed);

    NativeAdWrapper* wrapper_;
    std::function<bool()> isConnected_;
    std::shared_ptr<core::ObserverToken> reachability_;
};

}  // namespace pellix
