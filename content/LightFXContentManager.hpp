#pragma once
#include <memory>
#include <vector>

#include "content/AccessoryCategoryModel.hpp"
#include "content/LightFX.hpp"

namespace pellix {

// The built-in light-effect catalogue of the run with its panel categories, made together once;
// every light-effect panel shows these very objects, changed only on the main queue.
class LightFXContentManager {
public:
    // The holder of the process, made on first use.
    static LightFXContentManager& shared();

    // Reads the favourite flags as they are stored now.
    LightFXContentManager();
    LightFXContentManager(const LightFXContentManager&) = delete;
    LightFXContentManager& operator=(const LightFXContentManager&) = delete;

    const std::vector<std::shared_ptr<LightFXCategory>> lightFXCategories;
    const std::vector<AccessoryCategoryModelPtr> lightFXAccessoryCategories;
};

}  // namespace pellix
