/*
 * Extends the project grid with paging: when the list comes to rest at its end, the fetcher is
 * asked for more items, which are appended to the data source before a reload. isLoading_ is set
 * for that request and cleared by its answer, with the footer's spinner started and stopped beside
 * it. The flag is cleared before the append, because the append reads the footer's height from it.
 * Layout then puts the footer under the items.
 */
#include "projects/InspirationCollectionView.hpp"

#include "foundation/ViewFrame.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "projects/ProjectViewCell.hpp"

namespace pellix {

std::shared_ptr<InspirationCollectionView> InspirationCollectionView::create(core::Rect2D frame) {
    return selfServed<InspirationCollectionView>(frame);
}

InspirationCollectionView::InspirationCollectionView(core::Rect2D frame)
    : ProjectCollectionView(frame), footer_(std::make_shared<RefreshControlFooterView>()) {
    addSubview(footer_);
    // This route passes an empty `thenStop`, so it leaves isLoading_ and the spinner as they are.
    reachability_ = core::NotificationCenter::defaultCenter().addObserver(net::kReachabilityChangedNotification,
                                                                         [this](const core::Notification&) {
        if (net::ZVRInternetConnection::sharedInstance().isInternetConnected()) fetchItems({});
    });
}

core::Size2D InspirationCollectionView::footerSize() const {
    return isLoading_ ? core::Size2D{0, 0} : core::Size2D{bounds().size.width, footerHeight};
}

std::shared_ptr<ui::CollectionViewCell> InspirationCollectionView::cellForItem(ui::CollectionView& view,
                                                                              const ui::IndexPath& indexPath) {
    auto cell = ProjectCollectionView::cellForItem(view, indexPath);
    // The shadow falls outside the cell, so the cell no longer clips; its content keeps the corners.
    Frame::zvr_AddShadowWithOpacity(*cell, cellShadowOpacity, cellShadowRadius);
    cell->setClipsToBounds(false);
    cell->contentView().layer().setCornerRadius(cell->layer().cornerRadius());
    cell->contentView().setClipsToBounds(true);
    if (auto* projectCell = dynamic_cast<ProjectViewCell*>(cell.get())) projectCell->effectView().setHidden(false);
    return cell;
}

void InspirationCollectionView::layoutSubviews() {
    ProjectCollectionView::layoutSubviews();
    placeFooter();
}

void InspirationCollectionView::placeFooter() {
    const core::Size2D items = collectionViewLayout()->collectionViewContentSize();
    // The footer is not one of the layout's items, so its height is added by hand: items 1000
    // points high and a footer of 55 make a content height of 1055.
    const core::Size2D withFooter{items.width, items.height + shownFooterHeight_};
    if (contentSize() != withFooter) setContentSize(withFooter);
    footer_->setFrame({{0, items.height}, {bounds().size.width, shownFooterHeight_}});
    footerSightChanged();
}

void InspirationCollectionView::footerSightChanged() {
    const bool inSight = shownFooterHeight_ > 0 && !footer_->frame().intersection(bounds()).isEmpty();
    // Runs at each scroll step and layout but acts only on a change, so the animation is not
    // prepared again while the footer stays in sight.
    if (inSight == footerInSight_) return;
    footerInSight_ = inSight;
    if (inSight) {
        footer_->prepareInitialAnimation();
    } else {
        footer_->stopAnimate();
    }
}

void InspirationCollectionView::fetchAtEndOfList() {
    // With a content height of 1055 and a view 600 high, an offset of 454 returns here and 455
    // goes on.
    if (contentSize().height > contentOffset().y + bounds().size.height) return;  // the end is still below
    if (footer_->isAnimatefinal()) return;
    isLoading_ = true;
    footer_->startAnimate();
    fetchItems([this] {
        isLoading_ = false;
        footer_->stopAnimate();
    });
}

void InspirationCollectionView::fetchItems(std::function<void()> thenStop) {
    auto fetcher = itemFetcher.lock();
    if (!fetcher) return;
    // Weak, since the answer may come after the list is gone; `thenStop` captures a bare `this`,
    // so it must run only after the lock succeeds.
    std::weak_ptr<InspirationCollectionView> weak = std::static_pointer_cast<InspirationCollectionView>(shared_from_this());
    fetcher->fetchNewItesm([weak, thenStop = std::move(thenStop)](std::vector<CellModelPtr> items) {
        auto self = weak.lock();
        if (!self) return;
        if (thenStop) thenStop();
        if (!items.empty()) self->appendItems(items);
    });
}

void InspirationCollectionView::appendItems(const std::vector<CellModelPtr>& items) {
    auto grown = configurer();
    grown.arrDataSource = arrDataSource();
    grown.arrDataSource.insert(grown.arrDataSource.end(), items.begin(), items.end());
    shownFooterHeight_ = footerSize().height;
    setConfigurer(grown);  // keeps the settings and reloads the list
    setNeedsLayout();
}

}  // namespace pellix
