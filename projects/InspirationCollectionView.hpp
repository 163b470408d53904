#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/NotificationCenter.hpp"
#include "projects/ProjectCollectionView.hpp"
#include "projects/RefreshControlFooterView.hpp"

namespace pellix {

// Who hands the inspiration list more items. The completion runs on the main queue; an empty
// answer means there is nothing more.
class ItemfetchProtocol {
public:
    virtual ~ItemfetchProtocol() = default;
    virtual void fetchNewItesm(std::function<void(std::vector<CellModelPtr>)> completion) = 0;
};

// The grid of inspiration pictures: the project grid's type-1 cells with a soft shadow, and at the
// end of the list a footer whose spinner turns while more items are fetched. Scrolling to the end
// asks the item fetcher for more once at a time; the network coming back asks it too. Main
// thread only.
class InspirationCollectionView : public ProjectCollectionView {
public:
    static constexpr double footerHeight = 55;
    static constexpr double cellShadowOpacity = 0.1;
    static constexpr double cellShadowRadius = 18;

    static std::shared_ptr<InspirationCollectionView> create(core::Rect2D frame = {});
    explicit InspirationCollectionView(core::Rect2D frame);

    std::weak_ptr<ItemfetchProtocol> itemFetcher;
    bool isLoading() const { return isLoading_; }
    // Nothing while loading, else the list's width by `footerHeight`; taken when the list reloads.
    core::Size2D footerSize() const;
    RefreshControlFooterView& footerView() const { return *footer_; }

    using ProjectCollectionView::cellForItem;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    // The list comes to rest when the finger leaves it or once it settled after that.
    void scrollViewDidEndDragging(ui::ScrollView&) override { fetchAtEndOfList(); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { fetchAtEndOfList(); }
    // The footer hears that it comes into sight as the list moves, not only at the next layout.
    void scrollViewDidScroll(ui::ScrollView&) override { footerSightChanged(); }
    void layoutSubviews() override;

private:
    void fetchAtEndOfList();
    // Asks the fetcher for items and appends what comes; `thenStop` runs first when they come.
    void fetchItems(std::function<void()> thenStop);
    void appendItems(const std::vector<CellModelPtr>& items);
    void placeFooter();
    void footerSightChanged();

    std::shared_ptr<RefreshControlFooterView> footer_;
    double shownFooterHeight_ = footerHeight;
    bool footerInSight_ = false;
    bool isLoading_ = false;
    std::shared_ptr<core::ObserverToken> reachability_;
};

}  // namespace pellix
