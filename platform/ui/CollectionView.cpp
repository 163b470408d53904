/*
 * Keeps cells for the items its layout places in sight and recycles the others by reuse
 * identifier. Changes to the data or the layout just set stale flags and ask for layout;
 * layoutSubviews() then loads the counts, prepares the layout and matches shown_ against the
 * attributes it returns. Batch updates collect index paths and end in applyUpdates(), which
 * carries cells and selection over to their new index paths and animates the difference. A touch
 * is remembered from touchesBegan() until it ends or is cancelled, and lifting on the same item
 * goes to selectByTap().
 */
#include "platform/ui/CollectionView.hpp"

#include <algorithm>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix::ui {

CollectionView::CollectionView(core::Rect2D frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {
    if (!layout_) core::fatal("A collection view needs a layout");
    layout_->collectionView_ = this;
}

// The layout is shared and may outlive the view, so its plain back pointer is cleared, but not if
// another collection has taken the layout over since.
CollectionView::~CollectionView() {
    if (layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

// The pointer kept here has the full type that delegate() returns; the base class gets the same
// object for the scrolling calls.
void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    delegate_ = delegate;
    ScrollView::setDelegate(std::move(delegate));
}

void CollectionView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    factories_[reuseIdentifier] = std::move(factory);
}

// Takes the cell recycled last under this identifier, or makes one with the factory. A cell from
// the pool gets prepareForReuse(), a new one does not. A missing or empty factory, or one that
// returns null, is fatal.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        const IndexPath&) {
    auto& pool = pool_[reuseIdentifier];
    if (!pool.empty()) {
        auto cell = std::move(pool.back());
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = factories_.find(reuseIdentifier);
    if (factory == factories_.end() || !factory->second)
        core::fatal("No cell is registered under \"" + reuseIdentifier + "\"");
    auto cell = factory->second();
    if (!cell) core::fatal("The cell factory of \"" + reuseIdentifier + "\" made no cell");
    // recycle() finds the pool to return the cell to by this identifier.
    cell->reuseIdentifier_ = reuseIdentifier;
    return cell;
}

// Fetches nothing itself: the stale flags make the next layout pass ask the data source and build
// the cells.
void CollectionView::reloadData() {
    const auto shown = std::move(shown_);
    // A moved-from map has unspecified contents, so it is emptied explicitly. This comes before
    // the delegate calls below, so a delegate asking for visible cells does not find those being
    // removed.
    shown_.clear();
    for (const auto& [indexPath, entry] : shown) endDisplaying(indexPath, entry.cell);
    selected_.clear();
    countsStale_ = true;
    layoutStale_ = true;
    setNeedsLayout();
}

void CollectionView::loadCountsIfNeeded() const {
    if (!countsStale_) return;
    // Dropped before the data source is called, so a source that asks for the counts while
    // answering does not start the loading again. It sees the counts gathered so far.
    countsStale_ = false;
    counts_.clear();
    const auto source = dataSource();
    if (!source) return;
    auto& self = const_cast<CollectionView&>(*this);
    // Negative answers count as zero, and no data source means no sections.
    const int sections = std::max(0, source->numberOfSections(self));
    for (int s = 0; s < sections; ++s) counts_.push_back(std::max(0, source->numberOfItemsInSection(self, s)));
}

int CollectionView::numberOfSections() const {
    loadCountsIfNeeded();
    return static_cast<int>(counts_.size());
}

// A section out of range counts as empty, so callers can test an index path's item against this
// without checking its section first.
int CollectionView::numberOfItems(int section) const {
    loadCountsIfNeeded();
    return section >= 0 && section < static_cast<int>(counts_.size()) ? counts_[section] : 0;
}

void CollectionView::layoutInvalidated() {
    layoutStale_ = true;
    setNeedsLayout();
}

void CollectionView::prepareIfNeeded() {
    loadCountsIfNeeded();
    // Compared with the bounds of the last preparation, not of the last layout pass, so small
    // changes add up until the layout finds them large enough.
    if (layout_->shouldInvalidateLayoutForBoundsChange(preparedBounds_, bounds())) layoutStale_ = true;
    if (!layoutStale_) return;
    layoutStale_ = false;
    preparedBounds_ = bounds();
    layout_->preparing_ = true;
    layout_->prepareLayout();
    layout_->preparing_ = false;
    // The size comes from the prepared layout, so it can be read only after prepareLayout().
    setContentSize(layout_->collectionViewContentSize());
}

// For a view 600 high animating from offset 0 to 1000, the bounds already cover 1000 to 1600 while
// the presentation may still cover 0 to 600. The union, 0 to 1600, keeps cells along the whole
// way.
core::Rect2D CollectionView::visibleRect() const {
    // While an animated scroll runs, what it passes over is in sight too.
    return bounds().unionWith(layer().presentation().bounds);
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    prepareIfNeeded();
    showCellsInSight();
}

void CollectionView::apply(CollectionViewCell& cell, const CollectionViewLayoutAttributes& a) {
    cell.setBounds({{0, 0}, a.size});
    cell.setCenter(a.center);
    cell.setTransform(a.transform);
    cell.setAlpha(a.alpha);
    cell.setHidden(a.hidden);
}

std::shared_ptr<CollectionViewCell> CollectionView::makeCell(const IndexPath& indexPath) {
    const auto source = dataSource();
    auto cell = source ? source->cellForItem(*this, indexPath) : nullptr;
    if (!cell) core::fatal("The collection's data source gave no cell");
    // The cell may have served another item before, so its selected look is set from selected_
    // either way.
    cell->setSelected(selected_.count(indexPath) > 0);
    return cell;
}

void CollectionView::display(const IndexPath& indexPath, const CollectionViewLayoutAttributes& attributes) {
    if (auto it = shown_.find(indexPath); it != shown_.end()) {
        // Unchanged attributes are not applied again, so what the delegate set stays.
        if (!(it->second.applied == attributes)) {
            apply(*it->second.cell, attributes);
            it->second.applied = attributes;
        }
        return;
    }
    auto cell = makeCell(indexPath);
    // The first placing must not animate, even when the caller is inside an animation, or a reused
    // cell would glide in from its last place.
    View::performWithoutAnimation([&] { apply(*cell, attributes); });
    addSubview(cell);
    shown_[indexPath] = {cell, attributes};
    // Told last, once the cell is in shown_ and has its attributes, so that the delegate can look
    // it up and its changes are not overwritten here.
    if (auto d = delegate()) d->willDisplayCell(*this, *cell, indexPath);
}

// The cell is recycled first: when the delegate hears of it, it has left the view and is back in
// the pool.
void CollectionView::endDisplaying(const IndexPath& indexPath, const std::shared_ptr<CollectionViewCell>& cell) {
    recycle(cell);
    if (auto d = delegate()) d->didEndDisplayingCell(*this, *cell, indexPath);
}

// Clears what a batch update can leave on a cell, running animations and disabled interaction,
// before the next item gets it.
void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    cell->layer().removeAllAnimations();
    cell->setUserInteractionEnabled(true);
    pool_[cell->reuseIdentifier_].push_back(cell);
}

// Cells out of sight are recycled before new ones are displayed, so a cell leaving at the top can
// serve an item entering at the bottom in the same pass.
void CollectionView::showCellsInSight() {
    std::map<IndexPath, CollectionViewLayoutAttributes> wanted;
    // Items beyond the current counts are dropped, as the data source would be asked for a cell it
    // does not have. If the layout names an item twice, emplace() keeps the first attributes.
    for (const auto& a : layout_->layoutAttributesForElementsInRect(visibleRect()))
        if (a.indexPath.item < numberOfItems(a.indexPath.section)) wanted.emplace(a.indexPath, a);
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        // A copy, since erase() destroys the entry while endDisplaying() still needs its index
        // path and cell.
        const auto [indexPath, entry] = *it;
        it = shown_.erase(it);
        endDisplaying(indexPath, entry.cell);
    }
    for (const auto& [indexPath, attributes] : wanted) display(indexPath, attributes);
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesBeforeUpdate(const IndexPath& indexPath) const {
    auto it = before_.find(indexPath);
    return it == before_.end() ? std::nullopt : std::optional(it->second);
}

// Nested calls join the outer one: the pending lists are applied when the outermost call finishes.
void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    ++updateDepth_;
    if (updates) updates();
    --updateDepth_;
    if (updateDepth_ == 0) applyUpdates(std::move(completion));
}

void CollectionView::insertItems(const std::vector<IndexPath>& indexPaths) {
    // Calls itself again inside a batch update, where the depth is 1 and the index paths are
    // queued below.
    if (updateDepth_ == 0) return performBatchUpdates([&] { insertItems(indexPaths); });
    pendingInserts_.insert(pendingInserts_.end(), indexPaths.begin(), indexPaths.end());
}

void CollectionView::deleteItems(const std::vector<IndexPath>& indexPaths) {
    if (updateDepth_ == 0) return performBatchUpdates([&] { deleteItems(indexPaths); });
    pendingDeletes_.insert(pendingDeletes_.end(), indexPaths.begin(), indexPaths.end());
}

namespace {

// Per section, the old items that stay, in order, and the new places they take.
struct UpdatePlan {
    std::set<IndexPath> deleted, inserted;
    std::map<IndexPath, IndexPath> moved;  // old index path → new one

    // False when the updates do not turn the old counts into the new ones.
    bool make(const std::vector<int>& before, const std::vector<int>& after, const std::vector<IndexPath>& deletes,
              const std::vector<IndexPath>& inserts) {
        // The updates deal in items only, so a changed number of sections cannot be explained by
        // them.
        if (before.size() != after.size()) return false;
        deleted = {deletes.begin(), deletes.end()};
        inserted = {inserts.begin(), inserts.end()};
        // A set drops duplicates, so differing sizes mean that an index path was given twice.
        if (deleted.size() != deletes.size() || inserted.size() != inserts.size()) return false;
        for (const auto& ip : deleted)
            if (ip.section < 0 || ip.section >= static_cast<int>(before.size()) || ip.item < 0 || ip.item >= before[ip.section])
                return false;
        for (const auto& ip : inserted)
            if (ip.section < 0 || ip.section >= static_cast<int>(after.size()) || ip.item < 0 || ip.item >= after[ip.section])
                return false;
        // Survivors keep their order and fill the places that inserts leave free. With 4 items,
        // item 1 deleted and an insert at 0, items 0, 2 and 3 move to 1, 2 and 3, and next ends at
        // 4, which the new count must equal.
        for (int s = 0; s < static_cast<int>(before.size()); ++s) {
            int next = 0;
            for (int item = 0; item < before[s]; ++item) {
                if (deleted.count({s, item})) continue;
                while (inserted.count({s, next})) ++next;
                moved[{s, item}] = {s, next++};
            }
            while (inserted.count({s, next})) ++next;
            if (next != after[s]) return false;
        }
        return true;
    }
};

}  // namespace

// Loads the new counts, checks them against the queued updates, moves the selection and then
// animates each old cell to its new place or out. The data source must already answer for the new
// data when this runs.
void CollectionView::applyUpdates(std::function<void(bool)> completion) {
    const auto deletes = std::move(pendingDeletes_);
    const auto inserts = std::move(pendingInserts_);
    pendingDeletes_.clear();
    pendingInserts_.clear();
    // Queued rather than called, so the completion runs after this call has returned and not
    // inside it.
    auto finishSoon = [&](bool finished) {
        if (completion) core::DispatchQueue::main().async([completion, finished] { completion(finished); });
    };
    if (countsStale_) {
        // Nothing was shown yet: the next layout shows the new data.
        layoutStale_ = true;
        setNeedsLayout();
        return finishSoon(true);
    }
    // Saved before the reload below overwrites counts_, as the plan needs both the old and the new
    // counts.
    const std::vector<int> before = counts_;
    countsStale_ = true;
    loadCountsIfNeeded();
    UpdatePlan plan;
    // The fallback to a reload also clears the selection, and it reports true as there is no
    // animation to interrupt.
    if (!plan.make(before, counts_, deletes, inserts)) {
        reloadData();
        return finishSoon(true);
    }

    std::set<IndexPath> selected;
    // Deleted items have no entry in plan.moved, so they drop out of the selection here.
    for (const auto& ip : selected_)
        if (auto it = plan.moved.find(ip); it != plan.moved.end()) selected.insert(it->second);
    selected_ = std::move(selected);

    auto old = std::move(shown_);
    shown_.clear();
    // Filled before the layout is prepared, so that layoutAttributesBeforeUpdate() can answer
    // during preparation and until this method ends.
    for (const auto& [indexPath, entry] : old) before_[indexPath] = entry.applied;
    layoutStale_ = true;
    prepareIfNeeded();
    std::map<IndexPath, CollectionViewLayoutAttributes> wanted;
    for (const auto& a : layout_->layoutAttributesForElementsInRect(visibleRect()))
        if (a.indexPath.item < numberOfItems(a.indexPath.section)) wanted.emplace(a.indexPath, a);

    // Cells that go once the animation ends, with the index paths they had.
    auto leaving = std::make_shared<std::vector<std::pair<IndexPath, std::shared_ptr<CollectionViewCell>>>>();
    std::weak_ptr<View> weak = weak_from_this();
    // Shares the leaving list because the list is filled by the animation block, after this
    // closure is made. The view is held weakly: if it is gone when the animation ends, the cells
    // are skipped and the completion still runs.
    auto done = [weak, leaving, completion = std::move(completion)](bool finished) {
        if (auto self = std::static_pointer_cast<CollectionView>(weak.lock()))
            for (const auto& [indexPath, cell] : *leaving) self->endDisplaying(indexPath, cell);
        if (completion) completion(finished);
    };
    View::animate(updateAnimationDuration, 0, animationCurveEaseInOut, [&] {
        for (const auto& [indexPath, entry] : old) {
            const auto moved = plan.moved.find(indexPath);
            if (moved == plan.moved.end()) {
                // Deleted.
                entry.cell->setUserInteractionEnabled(false);
                if (auto final = layout_->finalLayoutAttributesForDisappearingItem(indexPath)) {
                    apply(*entry.cell, *final);
                    // The cell is no longer in shown_, so layout passes during the animation leave
                    // it alone; done hands it back to the pool.
                    leaving->emplace_back(indexPath, entry.cell);
                } else {
                    endDisplaying(indexPath, entry.cell);
                }
                continue;
            }
            const IndexPath now = moved->second;
            // Still in sight: the same cell goes on under its new index path, without asking the
            // data source for another.
            if (auto it = wanted.find(now); it != wanted.end()) {
                apply(*entry.cell, it->second);
                shown_[now] = {entry.cell, it->second};
            } else if (auto place = layout_->layoutAttributesForItem(now)) {
                // Moves out of sight.
                entry.cell->setUserInteractionEnabled(false);
                apply(*entry.cell, *place);
                // Reported under the new index path, as the item still exists; deleted items are
                // reported under their old one.
                leaving->emplace_back(now, entry.cell);
            } else {
                endDisplaying(now, entry.cell);
            }
        }
        // What is still without a cell is either inserted or an old item coming into sight. Only
        // inserted items can have initial attributes; the others appear in place.
        for (const auto& [indexPath, attributes] : wanted) {
            if (shown_.count(indexPath)) continue;
            const auto initial =
                plan.inserted.count(indexPath) ? layout_->initialLayoutAttributesForAppearingItem(indexPath) : std::nullopt;
            View::performWithoutAnimation([&] { display(indexPath, attributes); });
            if (!initial) continue;
            // From the initial attributes to the final ones, ending at what the delegate chose.
            CollectionViewCell& cell = *shown_[indexPath].cell;
            CollectionViewLayoutAttributes target = attributes;
            // The delegate may have changed the alpha in willDisplayCell(). If the layout says 1
            // and the delegate set 0.5, the cell fades to 0.5, while the entry in shown_ keeps the
            // layout's own attributes, so later passes see no change and leave the 0.5 alone.
            target.alpha = cell.alpha();
            View::performWithoutAnimation([&] { apply(cell, *initial); });
            apply(cell, target);
        }
    }, std::move(done));
    before_.clear();
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& indexPath) const {
    auto it = shown_.find(indexPath);
    return it == shown_.end() ? nullptr : it->second.cell;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& [indexPath, entry] : shown_) cells.push_back(entry.cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, entry] : shown_) paths.push_back(indexPath);
    return paths;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    for (const auto& [indexPath, entry] : shown_)
        if (entry.cell.get() == &cell) return indexPath;
    return std::nullopt;
}

// Searches shown cells in index path order, so the lower index path wins where frames overlap.
// Hidden cells and cells with interaction turned off are passed over.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(core::Point2D point) const {
    for (const auto& [indexPath, entry] : shown_) {
        const CollectionViewCell& cell = *entry.cell;
        if (!cell.isHidden() && cell.isUserInteractionEnabled() && cell.frame().contains(point)) return indexPath;
    }
    return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItem(const IndexPath& indexPath) {
    // Without this the layout could answer from before a pending reload or invalidation.
    prepareIfNeeded();
    return layout_->layoutAttributesForItem(indexPath);
}

// An axis without a flag keeps its current offset. In a view 600 high, centring an item from 1000
// to 1100 gives 1050 - 300 = 750, which is then clamped to the allowed range.
void CollectionView::scrollToItem(const IndexPath& indexPath, unsigned position, bool animated) {
    const auto attributes = layoutAttributesForItem(indexPath);
    if (!attributes) return;
    const core::Rect2D f = attributes->frame();
    const core::Size2D size = bounds().size;
    const EdgeInsets& inset = contentInset();
    core::Point2D offset = contentOffset();
    if (position & scrollPositionLeft) offset.x = f.minX() - inset.left;
    if (position & scrollPositionCenteredHorizontally) offset.x = f.midX() - size.width / 2;
    if (position & scrollPositionRight) offset.x = f.maxX() - size.width + inset.right;
    if (position & scrollPositionTop) offset.y = f.minY() - inset.top;
    if (position & scrollPositionCenteredVertically) offset.y = f.midY() - size.height / 2;
    if (position & scrollPositionBottom) offset.y = f.maxY() - size.height + inset.bottom;
    setContentOffset(clampedContentOffset(offset), animated);
}

void CollectionView::selectItem(std::optional<IndexPath> indexPath, bool animated, unsigned scrollPosition) {
    if (indexPath && (indexPath->item < 0 || indexPath->item >= numberOfItems(indexPath->section))) return;
    if (!indexPath || !allowsMultipleSelection) {
        // A copy, as deselectItem() erases from selected_ while the loop runs.
        const auto previous = selected_;
        for (const auto& ip : previous)
            if (!indexPath || ip != *indexPath) deselectItem(ip, animated);
    }
    if (!indexPath) return;
    selected_.insert(*indexPath);
    // An item out of sight has no cell to update; makeCell() sets its look from selected_ when it
    // appears.
    if (auto cell = cellForItem(*indexPath)) cell->setSelected(true);
    if (scrollPosition != scrollPositionNone) scrollToItem(*indexPath, scrollPosition, animated);
}

void CollectionView::deselectItem(const IndexPath& indexPath, bool) {
    if (!selected_.erase(indexPath)) return;
    if (auto cell = cellForItem(indexPath)) cell->setSelected(false);
}

// With multiple selection, tapping a selected item deselects it without asking shouldSelectItem().
// With single selection, tapping the selected item again keeps it selected and reports
// didSelectItem() once more.
void CollectionView::selectByTap(const IndexPath& indexPath) {
    const auto d = delegate();
    if (allowsMultipleSelection && selected_.count(indexPath)) {
        deselectItem(indexPath, true);
        if (d) d->didDeselectItem(*this, indexPath);
        return;
    }
    // Asked before anything is deselected, so a refusal leaves the old selection as it was.
    if (d && !d->shouldSelectItem(*this, indexPath)) return;
    if (!allowsMultipleSelection) {
        const auto previous = selected_;
        for (const auto& ip : previous) {
            if (ip == indexPath) continue;
            deselectItem(ip, true);
            if (d) d->didDeselectItem(*this, ip);
        }
    }
    selected_.insert(indexPath);
    if (auto cell = cellForItem(indexPath)) cell->setSelected(true);
    if (d) d->didSelectItem(*this, indexPath);
}

void CollectionView::touchesBegan(const TouchSet& touches, const TouchEvent&) {
    touchedItem_.reset();
    if (!allowsSelection || touches.empty()) return;
    // Kept even if the delegate refuses the highlight below, so such an item can still be selected
    // when the finger lifts.
    touchedItem_ = indexPathForItemAtPoint(touches.front()->locationIn(this));
    if (!touchedItem_) return;
    if (auto d = delegate(); d && !d->shouldHighlightItem(*this, *touchedItem_)) return;
    if (auto cell = cellForItem(*touchedItem_)) cell->setHighlighted(true);
}

void CollectionView::unhighlight(const IndexPath& indexPath) {
    auto cell = cellForItem(indexPath);
    // A press that was never highlighted ends silently, without a call to the delegate.
    if (!cell || !cell->isHighlighted()) return;
    cell->setHighlighted(false);
    if (auto d = delegate()) d->didUnhighlightItem(*this, indexPath);
}

void CollectionView::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    if (!touchedItem_ || touches.empty()) return;
    // Copied and reset before the delegate is called, so the touch is already over for any code
    // that runs from there.
    const IndexPath touched = *touchedItem_;
    touchedItem_.reset();
    unhighlight(touched);
    // The finger must lift over the item it came down on; lifting where there is no item gives an
    // empty result, which equals no index path.
    if (indexPathForItemAtPoint(touches.front()->locationIn(this)) == touched) selectByTap(touched);
}

// Ends the press without selecting anything.
void CollectionView::touchesCancelled(const TouchSet&, const TouchEvent&) {
    if (!touchedItem_) return;
    unhighlight(*touchedItem_);
    touchedItem_.reset();
}

}  // namespace pellix::ui
