/*
 * Runs a strip of category tabs that acts as its own data source, delegate and measurer, so the
 * one list in models_ feeds the counts, the cells and the widths. Taps and selectCategory both end
 * in handleSelection, which moves the isSelected mark from the old category to the new, redraws
 * both tabs, tells the panel and tags the clicks. A tab reads the mark only while configure runs,
 * so each change of it must be followed by that call. The panel has to set type before the first
 * choice.
 */
#include "panels/AccesoryCategoryView.hpp"

#include "panels/AccessoriesCategoryCell.hpp"
#include "panels/PanelEvents.hpp"
#include "panels/PanelStrip.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

std::shared_ptr<AccesoryCategoryView> AccesoryCategoryView::create(core::Rect2D frame,
                                                                   std::shared_ptr<ui::CollectionViewLayout> layout) {
    // The set-up below needs a pointer to the finished strip, which a constructor cannot give
    // because no shared_ptr owns the object yet.
    auto strip = std::make_shared<AccesoryCategoryView>(Private{}, frame, std::move(layout));
    PanelStrip::serveItself(strip, AccessoriesCategoryCell::reuseIdentifier, [] { return AccessoriesCategoryCell::loadFromNib(); });
    // A layout of another class gives null here and goes without the width delegate.
    if (auto* toolLayout = dynamic_cast<ToolBarCollectionFlowLayout*>(strip->collectionViewLayout().get()))
        // Not owning: the layout belongs to the strip, so a strong link back would keep both alive.
        toolLayout->toolBarFlowLayoutDelegate =
            std::shared_ptr<ToolBarCollectionFlowLayoutDelegate>(std::shared_ptr<void>(), strip.get());
    return strip;
}

AccesoryCategoryView::AccesoryCategoryView(Private, core::Rect2D frame, std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionView(frame, std::move(layout)) {}

ui::Label& AccesoryCategoryView::refLabel() {
    // Built on first use and kept for later measurements. Its font has to match the one in
    // AccessoriesCategoryCell, or tabs would be sized for text of another width.
    if (!refLabel_) {
        refLabel_ = std::make_shared<ui::Label>();
        if (auto font = ui::Font::named("Quicksand-Medium", 14)) refLabel_->setFont(*font);
    }
    return *refLabel_;
}

void AccesoryCategoryView::setModels(std::optional<std::vector<AccessoryCategoryModelPtr>> models) {
    // Taken before models_ changes, because replaceAll needs both counts: going from 5 categories
    // to 3 passes 5 and 3, while a first list of 3 passes none and 3.
    prevCount = models_ ? std::optional<int>(static_cast<int>(models_->size())) : std::nullopt;
    models_ = std::move(models);
    PanelStrip::replaceAll(*this, prevCount, models_ ? static_cast<int>(models_->size()) : 0);
}

void AccesoryCategoryView::reloadCategories() { setModels(models_); }

// The reference points into models_, so it holds only until setModels replaces the list. With 4
// categories, rows 0 to 3 pass; row 4, a negative row or a missing list ends in core::fatal, with
// what completing the message.
const AccessoryCategoryModelPtr& AccesoryCategoryView::categoryAt(const ui::IndexPath& indexPath, const char* what) const {
    if (!models_ || indexPath.item < 0 || indexPath.item >= static_cast<int>(models_->size()))
        core::fatal(std::string("AccesoryCategoryView: no category at row ") + std::to_string(indexPath.item) + " to " + what);
    return (*models_)[static_cast<std::size_t>(indexPath.item)];
}

int AccesoryCategoryView::numberOfItemsInSection(ui::CollectionView&, int) {
    return models_ ? static_cast<int>(models_->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> AccesoryCategoryView::cellForItem(ui::CollectionView&,
                                                                          const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<AccessoriesCategoryCell>(
        dequeueReusableCell(AccessoriesCategoryCell::reuseIdentifier, indexPath));
    cell->setModel(categoryAt(indexPath, "show"));
    return cell;
}

void AccesoryCategoryView::willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell, const ui::IndexPath&) {
    // The mark may have changed since cellForItem filled this cell, so it is read again just
    // before the tab appears.
    if (auto* tab = dynamic_cast<AccessoriesCategoryCell*>(&cell)) tab->configure();
}

void AccesoryCategoryView::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) { handleSelection(indexPath); }

core::Size2D AccesoryCategoryView::sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&,
                                               const ui::IndexPath& indexPath) {
    return cellSize(indexPath);
}

core::Size2D AccesoryCategoryView::cellSize(const ui::IndexPath& indexPath) {
    const auto& category = categoryAt(indexPath, "measure");
    ui::Label& label = refLabel();
    label.setText(category->title.value_or(""));
    label.sizeToFit();
    // A title measured at 52 points gives a tab of 72 by 30.
    return {label.bounds().width() + 20, 30};
}

double AccesoryCategoryView::getTotalCellWidth() {
    double total = 0;
    // Adds up tab widths alone, without gaps: titles of 40 and 55 points give 60 + 75 = 135.
    // Without a list the total is 0.
    for (int i = 0; models_ && i < static_cast<int>(models_->size()); ++i) total += getCellWidth({0, i});
    return total;
}

double AccesoryCategoryView::getCellWidth(const ui::IndexPath& indexPath) { return cellSize(indexPath).width; }

void AccesoryCategoryView::configureVisibleCell(std::int64_t categoryNo) {
    // A tab with no cell at present is skipped; willDisplayCell configures it when it comes into
    // sight.
    if (auto cell = std::dynamic_pointer_cast<AccessoriesCategoryCell>(
            ui::CollectionView::cellForItem({0, static_cast<int>(categoryNo)})))
        cell->configure();
}

void AccesoryCategoryView::selectCategory(const ui::IndexPath& indexPath) {
    selectItem(indexPath, true, ui::scrollPositionCenteredHorizontally);
    handleSelection(indexPath);
}

void AccesoryCategoryView::handleSelection(const ui::IndexPath& indexPath) {
    core::log(std::to_string(indexPath.item));
    if (selectedCategory) {
        if (!selectedCategory->categoryNo) core::fatal("AccesoryCategoryView: the selected category has no number");
        // The old mark goes before the new one is set, so choosing the selected category again
        // still leaves it selected.
        selectedCategory->isSelected = false;
        configureVisibleCell(*selectedCategory->categoryNo);
    }
    // A copy of the pointer, not the reference, keeps the category alive if the delegate replaces
    // the list during the call below.
    const AccessoryCategoryModelPtr category = categoryAt(indexPath, "select");
    category->isSelected = true;
    selectedCategory = category;
    if (auto cell = std::dynamic_pointer_cast<AccessoriesCategoryCell>(ui::CollectionView::cellForItem(indexPath)))
        cell->configure();
    scrollToItem(indexPath, ui::scrollPositionCenteredHorizontally, true);
    if (auto delegate = selectionDelegate.lock()) delegate->didSelectCategory(selectedCategory);

    if (!type) core::fatal("AccesoryCategoryView: a category was chosen before the panel set its tool");
    if (!category->title) core::fatal("AccesoryCategoryView: the chosen category has no title");
    const std::string prefix = panelButtonPrefix(*type);
    tagPanelClick(prefix + "-" + *category->title);
    tagPanelClick(prefix + " category change");
}

}  // namespace pellix
