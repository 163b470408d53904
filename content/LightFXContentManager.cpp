/*
 * Builds the light-effect catalogue first and the panel categories from it, so lightFXCategories
 * must stay declared before lightFXAccessoryCategories.
 */
#include "content/LightFXContentManager.hpp"

namespace pellix {

LightFXContentManager& LightFXContentManager::shared() {
    static LightFXContentManager instance;
    return instance;
}

LightFXContentManager::LightFXContentManager()
    : lightFXCategories(LightFXCategory::createLightFXCategories()),
      lightFXAccessoryCategories(AccessoryCategoryModel::createCategories(lightFXCategories)) {}

}  // namespace pellix
