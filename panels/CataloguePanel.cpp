/*
 * Builds the two strips of a catalogue panel and passes choices between them. A chosen category
 * reaches didSelectCategory, which gives its number and items to the item strip; a chosen item
 * comes back through didSelectCategoryItemWithCategoryItem and is tagged as a click. loadFromNib
 * has to run before setupViews and the other calls that use a strip, because the accessors end in
 * fatal while a strip is missing.
 */
#include "panels/CataloguePanel.hpp"

#include "editor/ToolBarCollectionFlowLayout.hpp"
#include "panels/PanelEvents.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {
namespace {

std::shared_ptr<ToolBarCollectionFlowLayout> horizontalLayout() {
    auto layout = std::make_shared<ToolBarCollectionFlowLayout>();
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    return layout;
}

constexpr unsigned fills = ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight;

}  // namespace

CataloguePanel::CataloguePanel(Private, core::Rect2D frame, PanelServices services)
    : AccessoriesPanel(frame), services_(std::move(services)) {}

void CataloguePanel::loadFromNib() {
    const core::Rect2D area = bounds();
    container_ = std::make_shared<ui::View>(area);
    container_->setAutoresizingMask(fills);
    accessoriesCategoryView_ =
        AccesoryCategoryView::create({{0, 0}, {area.width(), categoryStripHeight}}, horizontalLayout());
    accessoriesCategoryView_->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    // The items as high as they are, in the middle of the room under the tabs (all of it when lower).
    const double room = std::max(0.0, area.height() - categoryStripHeight);
    const double itemsHeight = std::min(AccessoryCategoryItemView::itemSide, room);
    // A panel 150 high leaves a room of 120, so the items are 64 high and start at 30 + 28 = 58.
    // One 70 high leaves 40, which the items fill from 30 down. Below 30 the room is held at 0
    // instead of turning negative.
    accessoryCategoryItemView_ = AccessoryCategoryItemView::create(
        {{0, categoryStripHeight + (room - itemsHeight) / 2}, {area.width(), itemsHeight}}, horizontalLayout(),
        services_.contentLocations(), services_.internet());
    // The height is fixed and both margins are flexible, so the strip keeps its place in the
    // middle when the panel is resized.
    accessoryCategoryItemView_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleTopMargin |
                                                    ui::autoresizingFlexibleBottomMargin);
    container_->addSubview(accessoriesCategoryView_);
    container_->addSubview(accessoryCategoryItemView_);
    addSubview(container_);
}

AccesoryCategoryView& CataloguePanel::categoryStrip() const {
    if (!accessoriesCategoryView_) core::fatal("CataloguePanel: no category strip");
    return *accessoriesCategoryView_;
}

AccessoryCategoryItemView& CataloguePanel::itemStrip() const {
    if (!accessoryCategoryItemView_) core::fatal("CataloguePanel: no item strip");
    return *accessoryCategoryItemView_;
}

// Usable only once accessoryType is set, so a subclass must not call it while the panel is being
// built.
Tool CataloguePanel::tool() const {
    if (!accessoryType) core::fatal("CataloguePanel: the panel has no tool");
    return *accessoryType;
}

// The list is stored before the strip receives it, so a call back into the panel during setModels
// would find the new categories.
void CataloguePanel::setCategories(std::vector<AccessoryCategoryModelPtr> categories) {
    categories_ = std::move(categories);
    categoryStrip().setModels(categories_);
}

void CataloguePanel::setupViews() {
    // A shared pointer to the panel is needed here, which is why this cannot run in the
    // constructor. The item strip keeps its delegate weakly, so panel and strip do not keep each
    // other alive.
    auto self = std::static_pointer_cast<CataloguePanel>(shared_from_this());
    categoryStrip().selectionDelegate = std::static_pointer_cast<AccessoryCategorySelection>(self);
    itemStrip().selectionDelegate = std::static_pointer_cast<AccessoryCategoryItemSelection>(self);
    // The spacing is applied when the strip uses this layout class; with another layout the cast
    // gives null and the settings are skipped.
    if (auto* layout = dynamic_cast<ToolBarCollectionFlowLayout*>(categoryStrip().collectionViewLayout().get())) {
        layout->cellItemSpace = 20.0;
        layout->considerCenterAllignment = true;
        layout->shouldConsiderEqualPadding = false;
    }
    if (auto* layout = dynamic_cast<ToolBarCollectionFlowLayout*>(itemStrip().collectionViewLayout().get())) {
        layout->cellItemSpace = 10.0;
        layout->cellItemWidth = 50.0;
        layout->considerCenterAllignment = false;
    }
}

void CataloguePanel::selectCategory(int index) { categoryStrip().selectCategory({0, index}); }

// The index is a row of the category now shown, and one outside its list ends in fatal in the item
// strip.
void CataloguePanel::selectCategoryItem(int index) { itemStrip().selectItem(ui::IndexPath{0, index}); }

// The item strip reloads its own current list, which drops a choice waiting for content and
// returns to the first item.
void CataloguePanel::reloadPanel() {
    categoryStrip().reloadCategories();
    itemStrip().reloadItems();
}

void CataloguePanel::clearSelection() { itemStrip().clearSelection(); }

void CataloguePanel::didSelectCategory(const AccessoryCategoryModelPtr& category) {
    // The check precedes both changes, so the strip never gets a number without its items. The
    // number goes first because the item strip compares it with an item's category to find the
    // cell to update.
    if (!category->categoryNo) core::fatal("CataloguePanel: a category without its number");
    AccessoryCategoryItemView& strip = itemStrip();
    strip.selectedCategoryNo = *category->categoryNo;
    strip.setModels(category->categoryItems);
}

void CataloguePanel::didSelectCategoryItemWithCategoryItem(const AccessoryCategoryItemModelPtr&) {
    // The prefix comes from the category strip's type, not from accessoryType, so that type must
    // be set before an item can be chosen.
    if (!categoryStrip().type) core::fatal("CataloguePanel: an item was chosen before the panel set its tool");
    tagPanelClick(panelButtonPrefix(*categoryStrip().type) + " change");
}

}  // namespace pellix
