/*
 * Lays out the light-effect catalogue from a count alone: paths, numbers and opacity all follow
 * from an effect's position. The favourites entry is filled from flags stored under the overlay
 * path, so changing how that path is built would orphan the stored flags.
 */
#include "content/LightFX.hpp"

#include <cstdio>

#include "platform/core/Console.hpp"
#include "platform/core/UserDefaults.hpp"

namespace pellix {

LightFX::~LightFX() { core::log("LightFX Dealloc"); }

bool LightFX::isFavorite() const { return core::UserDefaults::standard().boolForKey(overLayImageName); }

void LightFX::setIsFavorite(bool favourite) { core::UserDefaults::standard().setValue(overLayImageName, favourite); }

LightFXCategory::LightFXCategory(std::int64_t count, std::int64_t categoryNo, std::string name)
    : numberOfLightFX(count), iCategoryNo(categoryNo), strCategoryName(std::move(name)) {
    for (std::int64_t i = 0; i < count; ++i) {
        auto effect = std::make_shared<LightFX>();
        effect->iCategoryNo = categoryNo;
        effect->iLightFXNo = i;
        // The member is read here because `name` was moved from in the initialiser list.
        effect->strCategoryName = strCategoryName;
        char folder[32];
        // Folder numbers run one ahead of iLightFXNo: effect 0 gives "/overlay01", effect 43
        // "/overlay44".
        std::snprintf(folder, sizeof folder, "/overlay%02lld", static_cast<long long>(i + 1));
        effect->overLayImageName = strCategoryName + folder + "/content.png";
        effect->overLayThumbImageName = strCategoryName + folder + "/thumb.png";
        effect->tune = Tune::createTune(0.6f, 0.2f, 1.0f);
        arrLightFX.push_back(std::move(effect));
    }
}

std::vector<std::shared_ptr<LightFXCategory>> LightFXCategory::createLightFXCategories() {
    auto all = std::make_shared<LightFXCategory>(44, 1, "All");
    auto favourites = std::make_shared<LightFXCategory>(0, 0, "Favorites");
    // Both entries share the same objects, and the list reflects the flags at this moment only.
    for (const auto& effect : all->arrLightFX)
        if (effect->isFavorite()) favourites->arrLightFX.push_back(effect);
    return {favourites, all};
}

}  // namespace pellix
