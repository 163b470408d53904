#pragma once
#include <memory>
#include <optional>

#include "editor/ToolBarCollectionView.hpp"
#include "foundation/FeatureIndex.hpp"
#include "foundation/ToolItem.hpp"

namespace pellix {

// Told when the user picks another feature tab.
class FeatureSelectionDelegate {
public:
    virtual ~FeatureSelectionDelegate() = default;
    virtual void didSelectFeature(FeatureIndex feature) = 0;
};

// The strip of the feature tabs, one cell per entry: exactly one tab shows selected. Pressing
// another tab selects it and tells the owner; the owner may also select a tab quietly.
class FeatureToolBarCollectionView : public ToolBarCollectionView {
public:
    static std::shared_ptr<FeatureToolBarCollectionView> create(core::Rect2D frame,
                                                                std::shared_ptr<ToolBarCollectionFlowLayout> layout);

    const std::optional<ToolItem::List>& arrMenuItems() const { return arrMenuItems_; }
    // Reloads the strip.
    void setArrMenuItems(std::optional<ToolItem::List> items);
    int selectedCellNo = 0;
    std::weak_ptr<FeatureSelectionDelegate> selectionDelegate;

    virtual void setupCollectionView();
    // Moves the selection to the tab without telling the owner.
    virtual void selectCell(int index);

    // The data source's cellForItem would hide the collection's.
    using ui::CollectionView::cellForItem;
    void didPressCell(int index) override;
    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell, const ui::IndexPath& indexPath) override;

    FeatureToolBarCollectionView(Private, core::Rect2D frame, std::shared_ptr<ToolBarCollectionFlowLayout> layout);

private:
    std::optional<ToolItem::List> arrMenuItems_;
};

}  // namespace pellix
