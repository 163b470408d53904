#pragma once
#include <memory>
#include <vector>

#include "content/AccessoryCategoryModel.hpp"
#include "content/Filter.hpp"

namespace pellix {

// The built-in filter catalogue of the run with its panel categories, made together once; every
// filter panel shows these very objects. Afterwards only what is inside the lists changes (pictures,
// favourites, selections), and only on the main queue.
class FilterContentManager {
public:
    // The holder of the process, made on first use.
    static FilterContentManager& shared();

    // Reads the favourite flags as they are stored now.
    FilterContentManager();
    FilterContentManager(const FilterContentManager&) = delete;
    FilterContentManager& operator=(const FilterContentManager&) = delete;

    const std::vector<std::shared_ptr<FilterCategory>> filterCategories;
    const std::vector<AccessoryCategoryModelPtr> filterAccessoryCategories;
};

}  // namespace pellix
