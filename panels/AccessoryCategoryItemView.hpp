#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/AccessoryCategoryItemModel.hpp"
#include "content/AccessoryFirebaseDatamanager.hpp"
#include "panels/AccessoriesCategoryItemCell.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/ui/CollectionView.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"

namespace pellix {

// What the item strip tells its panel: an item whose content is present was chosen.
class AccessoryCategoryItemSelection {
public:
    virtual ~AccessoryCategoryItemSelection() = default;
    virtual void didSelectCategoryItemWithCategoryItem(const AccessoryCategoryItemModelPtr& item) = 0;
};

// The lower strip of a tool panel: the items of one category, 64 points square (or as high as the
// strip when it is lower). It owns the item selection, whose mark lives in the items: a tap on the
// selected item does nothing; a tap on an item whose content is missing shows the no-internet
// alert when offline, and otherwise waits for the content (the item's cell shows it coming) and
// completes the choice once it is in, or says why it cannot be had. A choice moves the mark,
// centres the item and is reported to the panel. Main thread only.
class AccessoryCategoryItemView : public ui::CollectionView,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegate,
                                  public ui::CollectionViewDelegateFlowLayout,
                                  public AccessoriesCategoryItemCellOwner {
public:
    static constexpr double itemSide = 64;

    static std::shared_ptr<AccessoryCategoryItemView> create(core::Rect2D frame,
                                                             std::shared_ptr<ui::CollectionViewLayout> layout,
                                                             const AccessoryFirebaseDatamanager& locations,
                                                             net::ZVRInternetConnection& connection);

    std::optional<int> prevCount;
    // The category whose items are shown; the panel sets it before `models`.
    std::int64_t selectedCategoryNo = 0;
    AccessoryCategoryItemModelPtr selectedCategoryItem;
    std::weak_ptr<AccessoryCategoryItemSelection> selectionDelegate;

    const std::optional<std::vector<AccessoryCategoryItemModelPtr>>& models() const { return models_; }
    // The first list shows at once; later ones replace every cell with an animation and go back to
    // the first item. A choice still waiting for its content is dropped.
    void setModels(std::optional<std::vector<AccessoryCategoryItemModelPtr>> models);
    void reloadItems();
    // Clears the selected item's mark (the strip keeps the item), and any choice still waiting.
    void clearSelection();
    // Selects the item as a tap does, checks included.
    void selectItem(const ui::IndexPath& indexPath);
    void handleSelection(const ui::IndexPath& indexPath);
    // Marks the item as the selected one, as a choice does, without the checks, the centring or
    // the report: the strip shows a choice made before.
    void markItem(const AccessoryCategoryItemModelPtr& item);
    void refreshVisibleCells();
    // The item a tap chose whose content is still on its way.
    const AccessoryCategoryItemModelPtr& pendingItem() const { return pendingItem_; }

    // Whether the content that choosing the item needs is present.
    static bool isReady(const AccessoryCategoryItemModel& item);
    // What the strip says when a waiting choice cannot be completed: the short sentence of the
    // failure's kind (its details go to the console from the item's cell).
    static std::string failureMessage(net::DownloadFailureKind kind);

    using ui::CollectionView::cellForItem;
    using ui::CollectionView::selectItem;
    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell, const ui::IndexPath& indexPath) override;
    void didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    core::Size2D sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath& indexPath) override;
    void itemContentDidArrive(const AccessoryCategoryItemModelPtr& item) override;
    void itemContentDidFail(const AccessoryCategoryItemModelPtr& item, const net::DownloadFailure& failure) override;

    struct Private {};
    AccessoryCategoryItemView(Private, core::Rect2D frame, std::shared_ptr<ui::CollectionViewLayout> layout,
                              const AccessoryFirebaseDatamanager& locations, net::ZVRInternetConnection& connection);

private:
    const AccessoryCategoryItemModelPtr& itemAt(const ui::IndexPath& indexPath) const;
    std::shared_ptr<AccessoriesCategoryItemCell> itemCell(int row) const;
    void configureCell(AccessoriesCategoryItemCell& cell, int row);
    std::optional<int> rowOf(const AccessoryCategoryItemModelPtr& item) const;
    // The mark taken from the previous item and given to this one, whose cell (at the row, when
    // shown) follows.
    void moveMark(const AccessoryCategoryItemModelPtr& item, std::optional<int> row);

    const AccessoryFirebaseDatamanager& locations_;
    net::ZVRInternetConnection& connection_;
    std::optional<std::vector<AccessoryCategoryItemModelPtr>> models_;
    AccessoryCategoryItemModelPtr pendingItem_;
};

}  // namespace pellix
