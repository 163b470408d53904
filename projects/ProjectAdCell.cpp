#include "projects/ProjectAdCell.hpp"

namespace pellix {

namespace project_ad_cell {

// A framed container filling the host, with an ad view filling it; the host keeps both.
void install(ui::View& host, double cornerRadius, std::weak_ptr<ui::View>& container, std::weak_ptr<NativeAdView>& ad) {
    auto box = std::make_shared<ui::View>(host.bounds());
    box->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    frameAdContainer(*box, cornerRadius);
    ad = NativeAdView::addFilling(*box);
    host.addSubview(box);
    container = box;
}

}  // namespace project_ad_cell

ProjectAdCell::ProjectAdCell(core::Rect2D frame) : ui::CollectionViewCell(frame) {
    project_ad_cell::install(contentView(), 4, viewAdContainer, adView);
}

ProjectFooterView::ProjectFooterView(core::Rect2D frame) : ui::View(frame) {
    project_ad_cell::install(*this, 6, viewAdContainer, adView);
}

}  // namespace pellix
