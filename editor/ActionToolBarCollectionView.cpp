/*
 * Runs a strip of tool cells from one stored list, which gives the cell count and the cells, while
 * selection and greying are put on as each cell is about to show. A press moves the selection if
 * that is allowed, scrolls, tells the delegate, and then corrects the selection for actions that
 * are not lasting modes. News of the selected accessory reaches the cells through a flag and a
 * reload. Creation goes through create, because setup needs a strip that a shared pointer already
 * owns.
 */
#include "editor/ActionToolBarCollectionView.hpp"

#include "editor/AccessoriesNotifications.hpp"
#include "editor/ToolBarCollectionFlowLayout.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {
namespace {

// The accessory actions that need a selected accessory.
bool needsAccessory(std::optional<Tool> type) {
    if (!type) return false;
    switch (*type) {
    case Tool::Accessories_delete:
    case Tool::Accessories_size:
    case Tool::Accessories_reshape:
    case Tool::Accessories_erase:
    case Tool::Accessories_restore:
        return true;
    default:
        return false;
    }
}

constexpr double greyedAlpha = 0.5;

}  // namespace

ActionToolBarCollectionView::ActionToolBarCollectionView(Private, core::Rect2D frame,
                                                         std::shared_ptr<ToolBarCollectionFlowLayout> layout)
    : ToolBarCollectionView(frame, std::move(layout)) {}

std::shared_ptr<ActionToolBarCollectionView> ActionToolBarCollectionView::create(
    core::Rect2D frame, std::shared_ptr<ToolBarCollectionFlowLayout> layout) {
    auto strip = std::make_shared<ActionToolBarCollectionView>(Private{}, frame, std::move(layout));
    strip->setupCollectionView();
    strip->alwaysBounceVertical = false;
    strip->alwaysBounceHorizontal = true;
    return strip;
}

void ActionToolBarCollectionView::setupCollectionView() {
    serveItself();
    // The strip keeps the observer's token, so the handler holds the strip weakly; a strong
    // pointer here would let the registration keep its own owner alive.
    std::weak_ptr<ActionToolBarCollectionView> weak =
        std::static_pointer_cast<ActionToolBarCollectionView>(shared_from_this());
    accessoriesObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kAccessoriesSelectionChangeNotification, [weak](const core::Notification& notification) {
            if (auto strip = weak.lock()) strip->SelectionChangeWithNotification(notification);
        });
}

void ActionToolBarCollectionView::setArrSecondaryMenuItem(std::optional<ToolItem::List> items) {
    // Counted before the list is replaced, because the batch below has to delete exactly the cells
    // that the old list showed.
    prevCount = arrSecondaryMenuItem_ ? std::optional(static_cast<int>(arrSecondaryMenuItem_->size())) : std::nullopt;
    arrSecondaryMenuItem_ = std::move(items);
    if (!prevCount) {
        reloadData();
        return;
    }
    const int newCount = arrSecondaryMenuItem_ ? static_cast<int>(arrSecondaryMenuItem_->size()) : 0;
    // The new list is already stored, so the count agrees with the batch when it ends: going from
    // 5 items to 3 deletes 0 to 4 and inserts 0 to 2.
    performBatchUpdates([&] {
        std::vector<ui::IndexPath> old, fresh;
        for (int i = 0; i < *prevCount; ++i) old.push_back({0, i});
        for (int i = 0; i < newCount; ++i) fresh.push_back({0, i});
        if (!old.empty()) deleteItems(old);
        if (!fresh.empty()) insertItems(fresh);
    });
}

// The setter takes its list by value, so it works on a copy and can still count the stored one
// before replacing it.
void ActionToolBarCollectionView::reloadItems() { setArrSecondaryMenuItem(arrSecondaryMenuItem_); }

void ActionToolBarCollectionView::setCellSelected(int index, bool selected) {
    // An index without a cell at hand is skipped; willDisplayCell gives that cell its state when
    // it comes into view.
    if (auto cell = cellForItem({0, index})) cell->setSelected(selected);
}

void ActionToolBarCollectionView::selectCell(int index) {
    if (!selectionAllowed) return;
    // Clearing comes before setting, so choosing the index that is already selected leaves its
    // cell selected.
    setCellSelected(selectedCellNo, false);
    setCellSelected(index, true);
    selectedCellNo = index;
}

void ActionToolBarCollectionView::deselectCell(int index) { setCellSelected(index, false); }

void ActionToolBarCollectionView::setForceSelectedIndex(std::optional<int> index) {
    if (forceSelectedIndex_) setCellSelected(*forceSelectedIndex_, false);
    forceSelectedIndex_ = index;
    if (forceSelectedIndex_) setCellSelected(*forceSelectedIndex_, true);
}

void ActionToolBarCollectionView::didPressCell(int index) {
    // A press that outlived its list (replaced while the finger was down) is dropped.
    if (!arrSecondaryMenuItem_ || index < 0 || index >= static_cast<int>(arrSecondaryMenuItem_->size())) return;
    // Holds the item itself, since the delegate may replace the list before the switch below reads
    // the type.
    const ToolItem::Ptr item = (*arrSecondaryMenuItem_)[index];
    // Taken before selectCell overwrites it; the momentary actions below go back to this index.
    const int previous = selectedCellNo;
    if (selectionAllowed) selectCell(index);
    scrollToItem({0, index}, ui::scrollPositionCenteredHorizontally, true);
    if (auto owner = selectionDelegate.lock()) owner->didSelectToolItem(item);
    switch (item->type.value_or(Tool::None)) {
    case Tool::Restore:
        // A reset is an action, not a mode: it flashes selected, then the mode before it returns.
        if (selectedCellNo != previous) {
            std::weak_ptr<ActionToolBarCollectionView> weak =
                std::static_pointer_cast<ActionToolBarCollectionView>(shared_from_this());
            // The strip may be gone when the delay ends, so the block holds it weakly and then
            // does nothing.
            core::DispatchQueue::main().asyncAfter(momentarySelectionSeconds, [weak, previous] {
                if (auto strip = weak.lock()) strip->selectCell(previous);
            });
        }
        break;
    // The delegate has already been told, so the selection goes straight back without a delay;
    // with selection off, selectCell changes nothing.
    case Tool::Accessories_delete:
        selectCell(previous);
        break;
    // Index 1 is the size action only as long as the list keeps it directly behind add.
    case Tool::Accessories_add:
        // A new accessory is sized first.
        selectCell(1);
        scrollToItem({0, 0}, ui::scrollPositionCenteredHorizontally, true);
        break;
    default:
        break;
    }
}

void ActionToolBarCollectionView::SelectionChangeWithNotification(const core::Notification& notification) {
    const auto selected = accessoryIsSelected(notification);
    // A notification without a readable flag leaves the greying as it was.
    if (!selected) return;
    // Only the accessories strip, whose list starts with add, follows the accessory selection.
    if (!arrSecondaryMenuItem_ || arrSecondaryMenuItem_->empty() ||
        arrSecondaryMenuItem_->front()->type != std::optional<Tool>(Tool::Accessories_add))
        return;
    // The flag alone changes no cell; the reload brings the cells through willDisplayCell again,
    // which reads it.
    disableAccesories = !*selected;
    reloadData();
}

int ActionToolBarCollectionView::numberOfItemsInSection(ui::CollectionView&, int) {
    return arrSecondaryMenuItem_ ? static_cast<int>(arrSecondaryMenuItem_->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> ActionToolBarCollectionView::cellForItem(ui::CollectionView&,
                                                                                const ui::IndexPath& indexPath) {
    auto cell = ToolBarCollectionCell::dequeue(*this, arrSecondaryMenuItem_, indexPath);
    const ToolItem& item = *(*arrSecondaryMenuItem_)[indexPath.item];
    // The title below is read from the tool, so an entry without one cannot be shown.
    if (!item.type) core::fatal("An action strip entry has no tool");
    cell->configure(item, indexPath.item, std::static_pointer_cast<ActionToolBarCollectionView>(shared_from_this()));
    cell->setTitle(item.type->title());
    return cell;
}

void ActionToolBarCollectionView::willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                                                  const ui::IndexPath& indexPath) {
    const int i = indexPath.item;
    // Cells are reused, so touches and opacity are reset first; otherwise a cell greyed for one
    // entry would stay grey for the next.
    cell.setUserInteractionEnabled(true);
    cell.setAlpha(1);
    if (disableAccesories && needsAccessory((*arrSecondaryMenuItem_)[i]->type)) {
        cell.setUserInteractionEnabled(false);
        cell.setAlpha(greyedAlpha);
    }
    cell.setSelected(i == selectedCellNo && selectionAllowed);
    // Comes last so that the forced cell shows selected even when selection is off; an empty
    // forced index equals no cell.
    if (forceSelectedIndex_ == i) cell.setSelected(true);
}

}  // namespace pellix
