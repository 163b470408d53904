/*
 * Builds the filter catalogue first and the panel categories from that finished list, so
 * filterCategories must stay declared before filterAccessoryCategories.
 */
#include "content/FilterContentManager.hpp"

namespace pellix {

FilterContentManager& FilterContentManager::shared() {
    static FilterContentManager instance;
    return instance;
}

FilterContentManager::FilterContentManager()
    : filterCategories(FilterCategory::createFilterCategories()),
      filterAccessoryCategories(AccessoryCategoryModel::createCategories(filterCategories)) {}

}  // namespace pellix
