#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewCell.hpp"
#include "platform/ui/CollectionViewLayout.hpp"
#include "platform/ui/ScrollView.hpp"

namespace pellix::ui {

class CollectionView;

// Where the items come from. Cells must come from the collection's dequeueReusableCell.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& collectionView, const IndexPath& indexPath) = 0;
};

// What the collection tells its owner, and asks; every call has a default.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    // The cell is about to be shown with its attributes applied; changes made here stay.
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
    virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
    // A finger came down on the item: whether it shows pressed. A finger that lifts, or a drag
    // that takes over, unhighlights it.
    virtual bool shouldHighlightItem(CollectionView&, const IndexPath&) { return true; }
    virtual void didUnhighlightItem(CollectionView&, const IndexPath&) {}
    virtual bool shouldSelectItem(CollectionView&, const IndexPath&) { return true; }
    // A tap chose the item (selections made in code are not reported).
    virtual void didSelectItem(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItem(CollectionView&, const IndexPath&) {}
};

// Where scrolling to an item puts it; one horizontal and one vertical choice may be combined.
enum ScrollPosition : unsigned {
    scrollPositionNone = 0,
    scrollPositionTop = 1u << 0,
    scrollPositionCenteredVertically = 1u << 1,
    scrollPositionBottom = 1u << 2,
    scrollPositionLeft = 1u << 3,
    scrollPositionCenteredHorizontally = 1u << 4,
    scrollPositionRight = 1u << 5,
};

// A scroll view that shows the items of a data source where its layout puts them. Only the items
// in sight have cells, taken from a pool of cells made by registered factories and reused as the
// view scrolls. Batch updates delete and insert items with animations: deleted cells go to the
// layout's final attributes and are then removed, inserted ones come from its initial attributes,
// the others move to their new places. A tap on a cell selects its item (one at a time, or several
// when allowed). Main thread only.
class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    CollectionView(core::Rect2D frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    // Reloads the data.
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    // A cell from the pool, or a new one; an identifier never registered is a programming error.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& indexPath);

    // Asks the data source again and shows every item afresh, without animation; clears the selection.
    void reloadData();
    int numberOfSections() const;
    int numberOfItems(int section) const;

    // Deletes and inserts items with one animation. The data source answers the new counts once
    // `updates` ran; deleted index paths count before the update, inserted ones after it. Updates
    // that do not match the new counts reload the data instead. The completion runs when the
    // animation ends (false when it was interrupted).
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool finished)> completion = {});
    // Inside a batch update they join it; outside, each is a batch update of its own.
    void insertItems(const std::vector<IndexPath>& indexPaths);
    void deleteItems(const std::vector<IndexPath>& indexPaths);

    // Only items in sight have cells.
    std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    // The item whose cell is under a point of the view's coordinates.
    std::optional<IndexPath> indexPathForItemAtPoint(core::Point2D point) const;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath);
    // Brings the item to the position, within the content offset's limits; an item that does not
    // exist is ignored.
    void scrollToItem(const IndexPath& indexPath, unsigned scrollPosition, bool animated);

    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    // In code, without the delegate; none clears the selection. An item that does not exist is ignored.
    void selectItem(std::optional<IndexPath> indexPath, bool animated, unsigned scrollPosition);
    void deselectItem(const IndexPath& indexPath, bool animated);

    // The attributes of an item before the running batch update, for layouts working out where
    // deleted items go; none outside an update or for an item that was not shown.
    std::optional<CollectionViewLayoutAttributes> layoutAttributesBeforeUpdate(const IndexPath& indexPath) const;

    static constexpr double updateAnimationDuration = 0.3;

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
    void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

protected:
    void contentOffsetDidChange() override { setNeedsLayout(); }
    // The room across the scrolling direction depends on the insets.
    void contentInsetDidChange() override { layout_->invalidateLayout(); }
    core::Point2D targetContentOffset(core::Point2D proposed, core::Point2D velocity) override {
        return layout_->targetContentOffsetForProposedContentOffset(proposed, velocity);
    }

private:
    friend class CollectionViewLayout;
    struct Shown {
        std::shared_ptr<CollectionViewCell> cell;
        CollectionViewLayoutAttributes applied;
    };
    void layoutInvalidated();
    void loadCountsIfNeeded() const;
    void prepareIfNeeded();
    core::Rect2D visibleRect() const;
    void showCellsInSight();
    std::shared_ptr<CollectionViewCell> makeCell(const IndexPath& indexPath);
    static void apply(CollectionViewCell& cell, const CollectionViewLayoutAttributes& attributes);
    void display(const IndexPath& indexPath, const CollectionViewLayoutAttributes& attributes);
    void endDisplaying(const IndexPath& indexPath, const std::shared_ptr<CollectionViewCell>& cell);
    void recycle(const std::shared_ptr<CollectionViewCell>& cell);
    void applyUpdates(std::function<void(bool)> completion);
    void selectByTap(const IndexPath& indexPath);
    void unhighlight(const IndexPath& indexPath);

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
    mutable std::vector<int> counts_;
    mutable bool countsStale_ = true;
    bool layoutStale_ = true;
    std::map<IndexPath, Shown> shown_;
    std::set<IndexPath> selected_;
    core::Rect2D preparedBounds_;

    int updateDepth_ = 0;
    std::vector<IndexPath> pendingInserts_, pendingDeletes_;
    std::map<IndexPath, CollectionViewLayoutAttributes> before_;

    std::optional<IndexPath> touchedItem_;
};

}  // namespace pellix::ui
