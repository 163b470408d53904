#pragma once
#include <memory>

#include "platform/ui/CollectionViewCell.hpp"
#include "services/NativeAdView.hpp"

namespace pellix {

// The promotion strip's ad card: a framed content view that the strip puts its loaded ad into.
// Its own ad view, for the second network, stays hidden: nothing fills it.
class PromotionAdCell : public ui::CollectionViewCell {
public:
    explicit PromotionAdCell(core::Rect2D frame = {});

    std::weak_ptr<NativeAdView> adView;
};

}  // namespace pellix
