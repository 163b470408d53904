#pragma once
#include <memory>
#include <optional>

#include "editor/ToolBarCollectionView.hpp"
#include "foundation/ToolItem.hpp"
#include "platform/core/NotificationCenter.hpp"

namespace pellix {

// Told of every press in an action strip.
class ActionToolBarSelectionDelegate {
public:
    virtual ~ActionToolBarSelectionDelegate() = default;
    virtual void didSelectToolItem(const ToolItem::Ptr& item) = 0;
};

// A strip of the tools of one feature or of the sub-tools of one tool, each cell titled. A press
// is always reported and scrolls its cell to the middle; when selection is allowed it also moves
// the selection. Some entries act for a moment only: "Reset" (`Restore`) shows selected for 0.2
// seconds, the accessory delete never stays selected, and add passes the selection on to the size
// action. In the accessories strip every action but add is greyed out and takes no touches while
// no accessory is selected.
class ActionToolBarCollectionView : public ToolBarCollectionView {
public:
    static std::shared_ptr<ActionToolBarCollectionView> create(core::Rect2D frame,
                                                               std::shared_ptr<ToolBarCollectionFlowLayout> layout);
    static constexpr double momentarySelectionSeconds = 0.2;

    // A cell shown selected whatever the selection; setting it changes what the cells show only.
    std::optional<int> forceSelectedIndex() const { return forceSelectedIndex_; }
    void setForceSelectedIndex(std::optional<int> index);
    // The number of items before the list was last replaced; none before the first list.
    std::optional<int> prevCount;
    std::weak_ptr<ActionToolBarSelectionDelegate> selectionDelegate;
    bool selectionAllowed = false;
    int selectedCellNo = 0;
    bool disableAccesories = false;

    const std::optional<ToolItem::List>& arrSecondaryMenuItem() const { return arrSecondaryMenuItem_; }
    // A replaced list shrinks its cells out and grows the new ones in; the first list just shows.
    void setArrSecondaryMenuItem(std::optional<ToolItem::List> items);

    virtual void deselectCell(int index);
    virtual void setupCollectionView();
    virtual void SelectionChangeWithNotification(const core::Notification& notification);
    // Replays the shrink-and-grow of the cells with the same items.
    virtual void reloadItems();
    // Only while selection is allowed.
    virtual void selectCell(int index);

    // The data source's cellForItem would hide the collection's.
    using ui::CollectionView::cellForItem;
    void didPressCell(int index) override;
    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell, const ui::IndexPath& indexPath) override;

    ActionToolBarCollectionView(Private, core::Rect2D frame, std::shared_ptr<ToolBarCollectionFlowLayout> layout);

private:
    void setCellSelected(int index, bool selected);

    std::optional<int> forceSelectedIndex_;
    std::optional<ToolItem::List> arrSecondaryMenuItem_;
    std::shared_ptr<core::ObserverToken> accessoriesObserver_;
};

}  // namespace pellix
