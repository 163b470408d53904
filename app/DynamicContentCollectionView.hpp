#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "app/CustomFlow.hpp"
#include "app/DynamicContent.hpp"
#include "platform/ads/AdProvider.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/CollectionView.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"
#include "platform/ui/ViewController.hpp"
#include "services/RemoteConfigManager.hpp"
#include "services/ZVRNativeAdManager.hpp"

namespace pellix {

// What the strip is told by: the strip's owner hears that it has nothing left to show.
class DynamicContentCollectionDelegate {
public:
    virtual ~DynamicContentCollectionDelegate() = default;
    virtual void contentDidEmpty() = 0;
};

// Where the strip's native-ad answers come from: the remote configuration's placement type, the
// reachability service and the process's ad layer, unless a test gives others.
struct PromotionAdSources {
    std::function<NativeAdType()> nativeAdType;
    std::function<bool()> isConnected;
    std::shared_ptr<ads::AdProvider> provider;

    static PromotionAdSources shared();
};

// The strip of promotion cards: each card shows one promotion and a tap on it runs the
// promotion's action. When the configuration asks for it, a native ad card ("GNAdViewPromotion")
// goes in front of the cards once an ad has loaded; a load that fails is tried again when the
// connection comes back.
class DynamicContentCollectionView : public ui::CollectionView,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegate,
                                     public ui::CollectionViewDelegateFlowLayout {
public:
    using Contents = std::vector<std::shared_ptr<const DynamicContent>>;

    static constexpr const char* adCellIdentifier = "GoogleAdCell";
    static constexpr const char* adViewNibName = "GNAdViewPromotion";

    static std::shared_ptr<DynamicContentCollectionView> initWithFrame(core::Rect2D frame, std::shared_ptr<CustomFlow> layout,
                                                                       Contents contents,
                                                                       PromotionAdSources sources = PromotionAdSources::shared());
    DynamicContentCollectionView(core::Rect2D frame, std::shared_ptr<CustomFlow> layout, PromotionAdSources sources);

    // Loads the ad card when the configuration asks for one and it is not in yet.
    void loadNativeAd();
    void updateDataSourceWithContents(Contents contents);
    // Runs the action of the card at that position among the cards (the ad card not counted).
    void contentActionForIndex(int index);
    ui::ViewController* getVisibleViewController() const;

    const Contents& arrDataSource() const { return arrDataSource_; }
    bool nativeAdLoaded() const { return nativeAdLoaded_; }
    NativeAdType nativeAdType = NativeAdType::none;
    std::shared_ptr<ZVRNativeAdManager> zvrNativeAdManager;
    std::weak_ptr<DynamicContentCollectionDelegate> dynamicContentDelegate;

    using ui::CollectionView::cellForItem;

    int numberOfItemsInSection(ui::CollectionView&, int) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    core::Size2D sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath&) override;
    std::optional<ui::EdgeInsets> insetForSection(ui::CollectionView&, const ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumLineSpacingForSection(ui::CollectionView&, const ui::CollectionViewLayout&, int) override;
    void didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;

private:
    void reachabilityChanged();
    bool showsAdCard() const { return nativeAdType == NativeAdType::primary && nativeAdLoaded_; }
    // The position among the cards of an item, the ad card not counted; none for the ad card.
    std::optional<int> contentIndex(int item) const;

    PromotionAdSources sources_;
    Contents arrDataSource_;
    std::shared_ptr<ZVRNativeAdvanceAd> adHolder_;
    bool nativeAdLoaded_ = false;
    std::shared_ptr<core::ObserverToken> reachability_;
};

}  // namespace pellix
