/*
 * Sets up the light-effect panel; the catalogue is taken before the binding, which copies its
 * lists of records and items.
 */
#include "panels/LightFXPanelView.hpp"

namespace pellix {

void LightFXPanelView::setupViews() {
    RecordsPanel::setupViews();
    accessoryType = Tool(Tool::LightFX);
    const LightFXContentManager& holder = services().lightFXContent();
    takeCatalogue(holder.lightFXCategories, holder.lightFXAccessoryCategories);
    categoryStrip().type = Tool(Tool::LightFX);
    bindCategoryItems();
}

}  // namespace pellix
