/*
 * Supplies the cells of the feature tabs and keeps the selection as one index, selectedCellNo. A
 * press goes through didPressCell, which moves the selection with selectCell and then tells the
 * owner; calling selectCell directly skips the owner. Cells take their selected state from the
 * index when they appear.
 */
#include "editor/FeatureToolBarCollectionView.hpp"

#include "editor/ToolBarCollectionFlowLayout.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

FeatureToolBarCollectionView::FeatureToolBarCollectionView(Private, core::Rect2D frame,
                                                           std::shared_ptr<ToolBarCollectionFlowLayout> layout)
    : ToolBarCollectionView(frame, std::move(layout)) {}

std::shared_ptr<FeatureToolBarCollectionView> FeatureToolBarCollectionView::create(
    core::Rect2D frame, std::shared_ptr<ToolBarCollectionFlowLayout> layout) {
    auto strip = std::make_shared<FeatureToolBarCollectionView>(Private{}, frame, std::move(layout));
    strip->setupCollectionView();
    strip->alwaysBounceVertical = false;
    strip->alwaysBounceHorizontal = false;
    return strip;
}

void FeatureToolBarCollectionView::setupCollectionView() { serveItself(); }

void FeatureToolBarCollectionView::setArrMenuItems(std::optional<ToolItem::List> items) {
    // selectedCellNo is kept, so after the reload the same position shows selected, whatever item
    // now stands there.
    arrMenuItems_ = std::move(items);
    reloadData();
}

void FeatureToolBarCollectionView::selectCell(int index) {
    if (index == selectedCellNo) return;
    // A tab that has no cell at the moment is skipped; willDisplayCell gives it the right state
    // later.
    if (auto cell = cellForItem({0, selectedCellNo})) cell->setSelected(false);
    if (auto cell = cellForItem({0, index})) cell->setSelected(true);
    selectedCellNo = index;
}

void FeatureToolBarCollectionView::didPressCell(int index) {
    if (index == selectedCellNo) return;
    // The selection moves before the owner is told, so pressing the same tab again from the
    // owner's callback returns at once instead of looping.
    selectCell(index);
    // The tab's position is taken as the feature's raw value, so the menu items must stand in that
    // order.
    const auto feature = FeatureIndex::fromRawValue(index);
    if (!feature) core::fatal("A feature tab was pressed that is no feature");
    if (auto owner = selectionDelegate.lock()) owner->didSelectFeature(*feature);
}

int FeatureToolBarCollectionView::numberOfItemsInSection(ui::CollectionView&, int) {
    return arrMenuItems_ ? static_cast<int>(arrMenuItems_->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> FeatureToolBarCollectionView::cellForItem(ui::CollectionView&,
                                                                                 const ui::IndexPath& indexPath) {
    auto cell = ToolBarCollectionCell::dequeue(*this, arrMenuItems_, indexPath);
    cell->configure(*(*arrMenuItems_)[indexPath.item], indexPath.item,
                    std::static_pointer_cast<FeatureToolBarCollectionView>(shared_from_this()));
    return cell;
}

void FeatureToolBarCollectionView::willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                                                   const ui::IndexPath& indexPath) {
    cell.setSelected(indexPath.item == selectedCellNo);
}

}  // namespace pellix
