#pragma once
#include <memory>
#include <vector>

#include "content/AccessoryCategoryModel.hpp"
#include "editor/AccessoriesPanel.hpp"
#include "panels/AccesoryCategoryView.hpp"
#include "panels/AccessoryCategoryItemView.hpp"
#include "panels/PanelServices.hpp"

namespace pellix {

// The base of the five catalogue panels: a category strip over an item strip, both wired to the
// panel. It hands the chosen category's items to the item strip and tags the item event; the
// panel of each catalogue brings its categories, resolves a chosen item to its record, keeps the
// favourites and makes the one call on its owner. Made by `make`, which builds the strips and
// then runs `setupViews` (the subclass's). Main thread only.
class CataloguePanel : public AccessoriesPanel, public AccessoryCategorySelection, public AccessoryCategoryItemSelection {
public:
    static constexpr double categoryStripHeight = 30;

    template <class Panel>
    static std::shared_ptr<Panel> make(core::Rect2D frame, PanelServices services = {}) {
        auto panel = std::make_shared<Panel>(Private{}, frame, std::move(services));
        panel->loadFromNib();
        panel->setupViews();
        return panel;
    }

    // The panel's categories, favourites first; every assignment passes them to the category strip.
    const std::vector<AccessoryCategoryModelPtr>& categories() const { return categories_; }
    void setCategories(std::vector<AccessoryCategoryModelPtr> categories);

    const std::shared_ptr<AccesoryCategoryView>& accessoriesCategoryView() const { return accessoriesCategoryView_; }
    const std::shared_ptr<AccessoryCategoryItemView>& accessoryCategoryItemView() const { return accessoryCategoryItemView_; }
    const std::shared_ptr<ui::View>& container() const { return container_; }
    const PanelServices& services() const { return services_; }

    // Builds the container with both strips and adds it.
    virtual void loadFromNib();
    // As a tap on the category (or item) at the index would.
    virtual void selectCategory(int index);
    virtual void selectCategoryItem(int index);
    // Wires the strips to the panel and spaces them; subclasses run this first.
    virtual void setupViews();
    void reloadPanel() override;
    void clearSelection() override;

    void didSelectCategory(const AccessoryCategoryModelPtr& category) override;
    // Tags the item event; subclasses run this first.
    void didSelectCategoryItemWithCategoryItem(const AccessoryCategoryItemModelPtr& item) override;

    struct Private {};
    CataloguePanel(Private, core::Rect2D frame, PanelServices services);

protected:
    AccesoryCategoryView& categoryStrip() const;
    AccessoryCategoryItemView& itemStrip() const;
    // The panel's tool, for the subclasses' calls on their owner.
    Tool tool() const;

private:
    PanelServices services_;
    std::vector<AccessoryCategoryModelPtr> categories_;
    std::shared_ptr<AccesoryCategoryView> accessoriesCategoryView_;
    std::shared_ptr<AccessoryCategoryItemView> accessoryCategoryItemView_;
    std::shared_ptr<ui::View> container_;
};

}  // namespace pellix
