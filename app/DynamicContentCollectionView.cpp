/*
 * Shows promotion contents as a horizontal strip and puts one native ad card in front once an ad
 * has loaded. The strip is its own data source and delegate, so initWithFrame must be used to get
 * a working one. Item positions count the ad card while positions in arrDataSource_ do not;
 * contentIndex translates between them for drawing and taps. loadNativeAd sets the state that
 * showsAdCard reads, and a change of reachability can start it again after a failure.
 */
#include "app/DynamicContentCollectionView.hpp"

#include "app/DynamicContentCollectionViewCell.hpp"
#include "app/PromotionAdCell.hpp"
#include "foundation/AppStoryboard.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "services/AdvertiseIDs.hpp"

namespace pellix {

PromotionAdSources PromotionAdSources::shared() {
    // The two functions ask their services at each call, so a later change of configuration or
    // connection is seen; the provider is fixed when the sources are made.
    return {[] { return RemoteConfigManager::sharedInstance().nativeADInPromotionType(); },
            [] { return net::ZVRInternetConnection::sharedInstance().isInternetConnected(); }, ads::AdProvider::shared()};
}

std::shared_ptr<DynamicContentCollectionView> DynamicContentCollectionView::initWithFrame(core::Rect2D frame,
                                                                                        std::shared_ptr<CustomFlow> layout,
                                                                                        Contents contents,
                                                                                        PromotionAdSources sources) {
    auto strip = std::make_shared<DynamicContentCollectionView>(frame, std::move(layout), std::move(sources));
    strip->arrDataSource_ = std::move(contents);
    // Done here and not in the constructor, because the casts need the shared pointer that owns
    // the strip. The contents are already in place by then, so the first query counts them.
    strip->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(strip));
    strip->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(strip));
    // The strip keeps the observer's token, so a strong pointer in the handler would keep the
    // strip alive through its own subscription.
    const std::weak_ptr<DynamicContentCollectionView> weak = strip;
    strip->reachability_ = core::NotificationCenter::defaultCenter().addObserver(
        net::kReachabilityChangedNotification, [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->reachabilityChanged();
        });
    return strip;
}

DynamicContentCollectionView::DynamicContentCollectionView(core::Rect2D frame, std::shared_ptr<CustomFlow> layout,
                                                           PromotionAdSources sources)
    : ui::CollectionView(frame, layout), sources_(std::move(sources)) {
    registerCell(DynamicContentCollectionViewCell::reuseIdentifier,
                 [] { return std::make_shared<DynamicContentCollectionViewCell>(); });
    registerCell(adCellIdentifier, [] { return std::make_shared<PromotionAdCell>(); });
    setBackgroundColor(ui::Color::clear());
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    alwaysBounceHorizontal = true;
}

void DynamicContentCollectionView::loadNativeAd() {
    if (nativeAdLoaded_) return;
    // Read afresh on each attempt and stored, since reachabilityChanged and showsAdCard go by the
    // stored value.
    nativeAdType = sources_.nativeAdType();
    if (nativeAdType != NativeAdType::primary) return;
    adHolder_ = std::make_shared<ZVRNativeAdvanceAd>(std::weak_ptr<ui::ViewController>{}, adViewNibName);
    adHolder_->setStrNAdID(AdvertiseIDs::adNativeId());
    // The cast is unchecked, so the strip's layout has to be a flow layout.
    const auto* flow = static_cast<const ui::CollectionViewFlowLayout*>(collectionViewLayout().get());
    adHolder_->nativeAdView->setFrame({{0, 0}, flow->itemSize()});
    zvrNativeAdManager = std::make_shared<ZVRNativeAdManager>(sources_.provider);
    // The manager is the strip's alone: its answer cannot outlive the strip.
    zvrNativeAdManager->loadNativeForSettingInfo(adHolder_, [this](bool success) {
        // A failure leaves the flag false, which is what lets reachabilityChanged try again.
        if (!success || nativeAdLoaded_) return;
        // Set before the insertion, so that the item count already includes the new card: with 3
        // contents it goes from 3 to 4 as item 0 is inserted.
        nativeAdLoaded_ = true;
        insertItems({{0, 0}});
    });
}

void DynamicContentCollectionView::reachabilityChanged() {
    // The type is none until loadNativeAd has first run, so a connection change before that starts
    // nothing.
    if (sources_.isConnected() && !nativeAdLoaded_ && nativeAdType == NativeAdType::primary) loadNativeAd();
}

void DynamicContentCollectionView::updateDataSourceWithContents(Contents contents) {
    arrDataSource_ = std::move(contents);
    reloadData();
}

std::optional<int> DynamicContentCollectionView::contentIndex(int item) const {
    // Without the ad card item 3 is content 3; with it item 0 is the ad and item 3 is content 2.
    if (!showsAdCard()) return item;
    if (item == 0) return std::nullopt;
    return item - 1;
}

void DynamicContentCollectionView::contentActionForIndex(int index) {
    // A position outside the contents is ignored, as is a content without a promotion.
    if (index < 0 || index >= static_cast<int>(arrDataSource_.size())) return;
    if (const auto& promotion = arrDataSource_[index]->promotion) promotion->performAction();
}

ui::ViewController* DynamicContentCollectionView::getVisibleViewController() const { return AppStoryboard::visibleViewController(); }

int DynamicContentCollectionView::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(arrDataSource_.size()) + (showsAdCard() ? 1 : 0);
}

std::shared_ptr<ui::CollectionViewCell> DynamicContentCollectionView::cellForItem(ui::CollectionView&,
                                                                                 const ui::IndexPath& indexPath) {
    const auto index = contentIndex(indexPath.item);
    if (!index) {
        auto cell = dequeueReusableCell(adCellIdentifier, indexPath);
        ui::View& content = cell->contentView();
        // The holder exists here: there is no index only when nativeAdLoaded_ is true, and that is
        // set after loadNativeAd has made the holder. The same ad view is put into whichever cell
        // is dequeued, so its frame is fitted to that cell each time.
        const auto& adView = adHolder_->nativeAdView;
        adView->setFrame(content.bounds());
        adView->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
        content.addSubview(adView);
        return cell;
    }
    // The cast relies on the constructor having registered this cell type under this identifier.
    auto cell = std::static_pointer_cast<DynamicContentCollectionViewCell>(
        dequeueReusableCell(DynamicContentCollectionViewCell::reuseIdentifier, indexPath));
    cell->setBackgroundColor(ui::Color::clear());
    cell->setContent(arrDataSource_[*index]);
    cell->layer().setCornerRadius(DynamicContentCollectionViewCell::cornerRadius);
    cell->layer().setBorderColor(ui::Color::black().withAlpha(0.1));
    cell->layer().setBorderWidth(1);
    cell->setClipsToBounds(true);
    return cell;
}

core::Size2D DynamicContentCollectionView::sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&,
                                                       const ui::IndexPath&) {
    // The 20 is the 5 and 15 of insetForSection. The width follows the height at 64 to 45, so a
    // strip 200 high gives cards 180 high and 256 wide.
    const double height = bounds().height() - 20;
    return {height * 64 / 45, height};
}

std::optional<ui::EdgeInsets> DynamicContentCollectionView::insetForSection(ui::CollectionView&,
                                                                           const ui::CollectionViewLayout&, int) {
    return ui::EdgeInsets{5, 0, 15, 5};
}

std::optional<double> DynamicContentCollectionView::minimumLineSpacingForSection(ui::CollectionView&,
                                                                                const ui::CollectionViewLayout&, int) {
    return 10;
}

void DynamicContentCollectionView::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    // The ad card has no index, so selecting it runs no promotion.
    if (const auto index = contentIndex(indexPath.item)) contentActionForIndex(*index);
}

}  // namespace pellix
