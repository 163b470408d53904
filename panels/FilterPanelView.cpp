/*
 * Fills the filter panel from the run's catalogue and puts one small picture of the edited photo
 * on the filter items. The photo is picked on the main queue, shrunk on another one, and the items
 * are written back on the main queue. The thumbnail is kept after the first binding, an empty
 * pointer standing for no photo.
 */
#include "panels/FilterPanelView.hpp"

#include <cmath>

#include "foundation/ImageHelpers.hpp"
#include "projects/MakeupProject.hpp"

namespace pellix {

std::optional<core::Size2D> FilterPanelView::thumbnailSize(core::Size2D size) {
    const double w = size.width, h = size.height;
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return std::nullopt;
    // The shorter side becomes 64 and the other keeps the proportion: 4000 by 3000 gives 4000 * 64
    // / 3000, about 85.3, by 64.
    if (w > h) return core::Size2D{w * 64 / h, 64};
    if (w < h) return core::Size2D{64, h * 64 / w};
    return core::Size2D{64, 64};
}

img::ImagePtr FilterPanelView::projectPicture() const {
    const auto project = std::dynamic_pointer_cast<MakeupProject>(services().projectManager().activeProject());
    if (!project) return nullptr;
    if (auto edited = project->editedImage()) return edited;
    return project->originalImage();
}

void FilterPanelView::setupViews() {
    RecordsPanel::setupViews();
    accessoryType = Tool(Tool::Filters);
    const FilterContentManager& holder = services().filterContent();
    takeCatalogue(holder.filterCategories, holder.filterAccessoryCategories);
    categoryStrip().type = Tool(Tool::Filters);
    bindCategoryItems();
}

// Hides the base's function of this name, so the items get the thumbnail instead of being paired
// with records.
void FilterPanelView::bindCategoryItems() {
    // The picture is read here, on the main queue, where the project lives.
    const img::ImagePtr picture = thumbImage_ ? nullptr : projectPicture();
    const auto size = picture ? thumbnailSize(picture->size()) : std::nullopt;
    // No usable picture is remembered as an empty pointer, and the next line returns. Category 1
    // then stays unselected, since bindOffMain is what selects it.
    if (!thumbImage_ && !size) thumbImage_ = img::ImagePtr();
    if (thumbImage_ && !*thumbImage_) return;
    bindOffMain(
        [known = thumbImage_, picture, size] { return known ? *known : zvr_resizeImageWithSize(*picture, *size); },
        [](RecordsPanel& records, const img::ImagePtr& thumbnail) {
            auto& panel = static_cast<FilterPanelView&>(records);
            panel.thumbImage_ = thumbnail;
            // The items are the run's: what an earlier editor visit left in them goes, the
            // selection included, so each panel shows its own photo and no stale choice.
            for (const auto& category : panel.categories()) {
                category->isSelected = false;
                for (const auto& item : category->categoryItems.value_or(std::vector<AccessoryCategoryItemModelPtr>{})) {
                    item->icon = thumbnail;
                    item->filterAppliedIcon = nullptr;
                    item->isSelected = false;
                }
            }
        });
}

}  // namespace pellix
