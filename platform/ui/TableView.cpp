/*
 * Lays out rows from cached section geometry and gives cells only to the rows in sight. A reload
 * or a new accessory marks the geometry stale, and the next layout or size query measures it again
 * through measureIfNeeded. Each layout pass then places the section views, returns cells that went
 * out of sight to the pool and asks the data source for the missing ones. Selection and highlight
 * are kept as index paths apart from the cells, so a selected row may scroll away and come back
 * still selected.
 */
#include "platform/ui/TableView.hpp"

#include <algorithm>

#include "platform/core/Fatal.hpp"

namespace pellix::ui {

TableView::TableView(core::Rect2D frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    alwaysBounceVertical = true;
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    // Copied here because the call below moves the pointer away.
    delegate_ = delegate;
    ScrollView::setDelegate(std::move(delegate));
    reloadData();
}

void TableView::replaceTableAccessory(std::shared_ptr<View>& slot, std::shared_ptr<View> view) {
    if (slot) slot->removeFromSuperview();
    slot = std::move(view);
    if (slot) addSubview(slot);
    // The accessory's height shifts the sections, so their positions have to be measured again.
    stale_ = true;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) { replaceTableAccessory(tableHeader_, std::move(view)); }

void TableView::setTableFooterView(std::shared_ptr<View> view) { replaceTableAccessory(tableFooter_, std::move(view)); }

void TableView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    factories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath&) {
    if (auto& pool = pool_[reuseIdentifier]; !pool.empty()) {
        // Only a pooled cell needs prepareForReuse; a cell fresh from its factory has shown
        // nothing yet.
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = factories_.find(reuseIdentifier);
    if (factory == factories_.end()) core::fatal("No table cell is registered under \"" + reuseIdentifier + "\"");
    auto cell = factory->second();
    // endDisplaying files the cell in the pool under this name, so it must match the one it was
    // asked for by.
    cell->reuseIdentifier_ = reuseIdentifier;
    return cell;
}

void TableView::reloadData() {
    // Iterates over a copy, because endDisplaying erases from shown_.
    for (const auto& [indexPath, cell] : std::map(shown_)) endDisplaying(indexPath);
    for (auto& section : sections_) {
        if (section.header) section.header->removeFromSuperview();
        if (section.footer) section.footer->removeFromSuperview();
    }
    sections_.clear();
    selected_.reset();
    touched_.reset();
    stale_ = true;
    setNeedsLayout();
}

int TableView::numberOfSections() const {
    // Measuring is put off until someone asks, so a const query may have to fill the cache first.
    // This gives current counts right after reloadData, before any layout.
    const_cast<TableView*>(this)->measureIfNeeded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRows(int section) const {
    const_cast<TableView*>(this)->measureIfNeeded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
    return static_cast<int>(sections_[section].rowTops.size());
}

void TableView::measureIfNeeded() {
    // A new width alone also measures again, since the delegate's heights may depend on it.
    if (!stale_ && measuredWidth_ == bounds().width()) return;
    const bool reload = stale_;
    // Cleared, and the width recorded, before the data source and delegate are asked: if they
    // query the table from their callbacks, the measuring does not start over inside itself.
    stale_ = false;
    measuredWidth_ = bounds().width();
    const auto source = dataSource_.lock();
    const auto owner = delegate_.lock();
    const double width = bounds().width();
    double y = 0;
    if (tableHeader_) {
        tableHeader_->setFrame({{0, 0}, {width, tableHeader_->bounds().height()}});
        y = tableHeader_->bounds().height();
    }
    const int count = source ? std::max(0, source->numberOfSections(*this)) : 0;
    sections_.resize(count);
    for (int s = 0; s < count; ++s) {
        SectionGeometry& section = sections_[s];
        section.headerTop = y;
        section.headerHeight = std::max(0.0, owner ? owner->heightForHeaderInSection(*this, s).value_or(sectionHeaderHeight)
                                                   : sectionHeaderHeight);
        y += section.headerHeight;
        const int rows = std::max(0, source->numberOfRowsInSection(*this, s));
        section.rowTops.resize(rows);
        section.rowHeights.resize(rows);
        for (int r = 0; r < rows; ++r) {
            const double h = owner ? owner->heightForRow(*this, {s, r}).value_or(rowHeight) : rowHeight;
            // y runs down the content as a total. With a table header 50 tall, a section header of
            // 20 and three rows of 44, the rows start at 70, 114 and 158 and the section footer at
            // 202. Negative heights count as zero, so y never goes back.
            section.rowTops[r] = y;
            section.rowHeights[r] = std::max(0.0, h);
            y += section.rowHeights[r];
        }
        section.footerTop = y;
        section.footerHeight = std::max(0.0, owner ? owner->heightForFooterInSection(*this, s).value_or(sectionFooterHeight)
                                                   : sectionFooterHeight);
        y += section.footerHeight;
        // A change of width keeps the section views already there and only moves them; new ones
        // are asked for when the data is stale.
        if (reload && owner) {
            section.header = owner->viewForHeaderInSection(*this, s);
            section.footer = owner->viewForFooterInSection(*this, s);
            for (const auto& view : {section.header, section.footer})
                if (view) insertSubview(view, 0);
        }
    }
    if (tableFooter_) {
        tableFooter_->setFrame({{0, y}, {width, tableFooter_->bounds().height()}});
        y += tableFooter_->bounds().height();
    }
    setContentSize({width, y});
}

core::Rect2D TableView::rectForRow(const IndexPath& indexPath) const {
    // numberOfRows measures if needed and returns 0 for a section out of range, so sections_ can
    // be indexed below.
    if (indexPath.item < 0 || indexPath.item >= numberOfRows(indexPath.section)) return {};
    const SectionGeometry& section = sections_[indexPath.section];
    return {{0, section.rowTops[indexPath.item]}, {bounds().width(), section.rowHeights[indexPath.item]}};
}

core::Rect2D TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    return {{0, sections_[section].headerTop}, {bounds().width(), sections_[section].headerHeight}};
}

core::Rect2D TableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    return {{0, sections_[section].footerTop}, {bounds().width(), sections_[section].footerHeight}};
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& indexPath) const {
    const auto it = shown_.find(indexPath);
    return it == shown_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [indexPath, cell] : shown_) cells.push_back(cell);
    return cells;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(core::Point2D point) const {
    // Tries the rows in order. A point on a header, a footer or a table accessory matches none,
    // and rows with an empty rectangle are passed over.
    for (int s = 0; s < numberOfSections(); ++s)
        for (int r = 0; r < numberOfRows(s); ++r)
            if (const auto rect = rectForRow({s, r}); !rect.isEmpty() && rect.contains(point)) return IndexPath{s, r};
    return std::nullopt;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[section].header : nullptr;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[section].footer : nullptr;
}

void TableView::selectRow(std::optional<IndexPath> indexPath, bool animated) {
    if (selected_)
        if (auto cell = cellForRow(*selected_)) cell->setSelected(false, animated);
    selected_.reset();
    // A row that does not exist or has no height cannot be selected, but the old selection is
    // cleared all the same.
    if (!indexPath || rectForRow(*indexPath).isEmpty()) return;
    // Recorded even when the row is out of sight and has no cell; showRowsInSight marks the cell
    // once it appears.
    selected_ = indexPath;
    if (auto cell = cellForRow(*indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRow(const IndexPath& indexPath, bool animated) {
    if (selected_ != indexPath) return;
    selected_.reset();
    if (auto cell = cellForRow(indexPath)) cell->setSelected(false, animated);
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Must come before the next two steps, which read the geometry it fills. Scrolling also leads
    // here, as a changed content offset asks for layout.
    measureIfNeeded();
    placeSupplementaryViews();
    showRowsInSight();
}

void TableView::placeSupplementaryViews() {
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
        if (const auto& header = sections_[s].header) header->setFrame(rectForHeaderInSection(s));
        if (const auto& footer = sections_[s].footer) footer->setFrame(rectForFooterInSection(s));
    }
}

void TableView::showRowsInSight() {
    // Joins the bounds with the ones the layer is presenting, so that while the two differ, as
    // during an animated scroll, the rows on screen keep their cells and those at the destination
    // have theirs.
    const core::Rect2D sight = bounds().unionWith(layer().presentation().bounds);
    std::vector<IndexPath> wanted;
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s)
        for (int r = 0; r < static_cast<int>(sections_[s].rowTops.size()); ++r) {
            const core::Rect2D rect = rectForRow({s, r});
            // A row that only touches an edge is left out. With 44 point rows from 0 and a sight
            // from 88 to 488, row 1 ends at 88 and is out, while rows 2 to 11 are in.
            if (rect.maxY() > sight.minY() && rect.minY() < sight.maxY() && rect.height() > 0) wanted.push_back({s, r});
        }
    // Runs before new cells are asked for, so those just given up can be reused in this same pass.
    // It walks a copy, because endDisplaying erases from shown_.
    for (const auto& [indexPath, cell] : std::map(shown_))
        if (std::find(wanted.begin(), wanted.end(), indexPath) == wanted.end()) endDisplaying(indexPath);

    const auto source = dataSource_.lock();
    const auto owner = delegate_.lock();
    for (const IndexPath& indexPath : wanted) {
        // Adds an empty entry for a row not shown yet, which is how the test below tells new rows
        // from those that keep their cell.
        auto& cell = shown_[indexPath];
        if (!cell) {
            cell = source->cellForRow(*this, indexPath);
            // Pooled cells come back unmarked, so the row's selection and highlight are put on
            // again here.
            cell->setSelected(selected_ == indexPath, false);
            cell->setHighlighted(touched_ == indexPath);
            // Rows go under the section views and the scroll view's own subviews stay on top.
            insertSubview(cell, 0);
            cell->setFrame(rectForRow(indexPath));
            // Told last, when the cell already has its state, its superview and its frame.
            if (owner) owner->willDisplayCell(*this, *cell, indexPath);
        } else {
            // A kept cell may still have to move, as its row's position or width can change with a
            // new measurement.
            cell->setFrame(rectForRow(indexPath));
        }
    }
}

void TableView::endDisplaying(const IndexPath& indexPath) {
    const auto it = shown_.find(indexPath);
    if (it == shown_.end()) return;
    // Holds the cell while it is out of shown_ and not yet in the pool.
    auto cell = it->second;
    shown_.erase(it);
    cell->removeFromSuperview();
    // Marks belong to the row, not the cell; they are cleared so the next row to use this cell
    // does not inherit them.
    cell->setHighlighted(false);
    cell->setSelected(false, false);
    pool_[cell->reuseIdentifier()].push_back(std::move(cell));
}

void TableView::setHighlightedRow(std::optional<IndexPath> indexPath) {
    // The same row again tells the delegate nothing. Otherwise the old row is unhighlighted and
    // reported before the new one is highlighted.
    if (touched_ == indexPath) return;
    const auto owner = delegate_.lock();
    if (touched_) {
        if (auto cell = cellForRow(*touched_)) cell->setHighlighted(false);
        if (owner) owner->didUnhighlightRow(*this, *touched_);
    }
    touched_ = indexPath;
    if (touched_) {
        if (auto cell = cellForRow(*touched_)) cell->setHighlighted(true);
        if (owner) owner->didHighlightRow(*this, *touched_);
    }
}

void TableView::touchesBegan(const TouchSet& touches, const TouchEvent&) {
    if (!allowsSelection || touches.empty()) return;
    setHighlightedRow(indexPathForRowAtPoint(touches.front()->locationIn(this)));
}

void TableView::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    if (!touched_ || touches.empty()) return;
    // A copy, because the next line empties touched_.
    const IndexPath touched = *touched_;
    setHighlightedRow(std::nullopt);
    // Lifting on another row, or off the rows altogether, ends the highlight without selecting.
    if (indexPathForRowAtPoint(touches.front()->locationIn(this)) != touched) return;
    // Selected before the delegate is told, so indexPathForSelectedRow already gives the new row
    // inside didSelectRow. Tapping the selected row again is reported too.
    selectRow(touched, false);
    if (auto owner = delegate_.lock()) owner->didSelectRow(*this, touched);
}

// Ends the highlight and leaves the selection as it was.
void TableView::touchesCancelled(const TouchSet&, const TouchEvent&) { setHighlightedRow(std::nullopt); }

}  // namespace pellix::ui
