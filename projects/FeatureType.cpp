/*
 * Gives each entry type its title and builds entries with pictures from the shared bundle loader.
 */
#include "projects/FeatureType.hpp"

#include "platform/core/Fatal.hpp"
#include "projects/AsynchImage.hpp"

namespace pellix {

const char* featureTitle(FeatureType type) {
    switch (type) {
        case FeatureType::editPhoto: return "Edit Photo";
        case FeatureType::smoothenSkin: return "Smoothen Skin";
        case FeatureType::whitenTeeth: return "Whiten Teeth";
        case FeatureType::applyAccessories: return "Accessories";
        case FeatureType::aestheticFilters: return "Filters";
        case FeatureType::reshapeFace: return "Reshape Face";
        case FeatureType::makeup: return "Makeup";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "";
}

FeatureModel FeatureModel::make(FeatureType type, const std::string& pictureName) {
    auto icon = LocalImageLoader::shared().getThumimageFromLocalPath(pictureName);
    // Stopping here lets users of the model draw its icon without a null check.
    if (!icon) core::fatal("FatalError: no picture named \"" + pictureName + "\" in the bundle");
    return {type, std::move(icon)};
}

}  // namespace pellix
