#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "content/AccessoryCategoryModel.hpp"
#include "editor/ToolBarCollectionFlowLayout.hpp"
#include "foundation/Tool.hpp"
#include "platform/ui/CollectionView.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"
#include "platform/ui/Label.hpp"

namespace pellix {

// What the category strip tells its panel.
class AccessoryCategorySelection {
public:
    virtual ~AccessoryCategorySelection() = default;
    virtual void didSelectCategory(const AccessoryCategoryModelPtr& category) = 0;
};

// The upper strip of a tool panel: the panel's categories as tabs, each as wide as its title in
// "Quicksand-Medium" 14 plus 20 points and 30 points high, centred when they all fit and scrolled
// otherwise. It keeps the selected category, reports a choice to the panel and tags the two
// category events of the panel's tool. Main thread only.
class AccesoryCategoryView : public ui::CollectionView,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate,
                             public ui::CollectionViewDelegateFlowLayout,
                             public ToolBarCollectionFlowLayoutDelegate {
public:
    static std::shared_ptr<AccesoryCategoryView> create(core::Rect2D frame, std::shared_ptr<ui::CollectionViewLayout> layout);

    std::optional<Tool> type;
    // The count before the last change of `models`; none when there was no list.
    std::optional<int> prevCount;
    AccessoryCategoryModelPtr selectedCategory;
    std::weak_ptr<AccessoryCategorySelection> selectionDelegate;

    const std::optional<std::vector<AccessoryCategoryModelPtr>>& models() const { return models_; }
    // The first list is shown at once; later ones replace every tab in one batch, without scrolling.
    void setModels(std::optional<std::vector<AccessoryCategoryModelPtr>> models);
    void reloadCategories();
    // Selects the tab as a tap does, centring it.
    void selectCategory(const ui::IndexPath& indexPath);
    void handleSelection(const ui::IndexPath& indexPath);
    core::Size2D cellSize(const ui::IndexPath& indexPath);
    // The label that measures titles.
    ui::Label& refLabel();

    double getTotalCellWidth() override;
    double getCellWidth(const ui::IndexPath& indexPath) override;

    using ui::CollectionView::cellForItem;
    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell, const ui::IndexPath& indexPath) override;
    void didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    core::Size2D sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath& indexPath) override;

    struct Private {};
    AccesoryCategoryView(Private, core::Rect2D frame, std::shared_ptr<ui::CollectionViewLayout> layout);

private:
    const AccessoryCategoryModelPtr& categoryAt(const ui::IndexPath& indexPath, const char* what) const;
    void configureVisibleCell(std::int64_t categoryNo);

    std::optional<std::vector<AccessoryCategoryModelPtr>> models_;
    std::shared_ptr<ui::Label> refLabel_;
};

}  // namespace pellix
