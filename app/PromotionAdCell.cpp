/*
 * Frames the content view, then lets a native ad view fill it.
 */
#include "app/PromotionAdCell.hpp"

namespace pellix {

PromotionAdCell::PromotionAdCell(core::Rect2D frame) : ui::CollectionViewCell(frame) {
    frameAdContainer(contentView(), 6);
    adView = NativeAdView::addFilling(contentView());
}

}  // namespace pellix
