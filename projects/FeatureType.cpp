#include "projects/FeatureType.hpp"

#include "platform/core/Fatal.hpp"
#include "projects/AsynchImage.hpp"

namespace pellix {

FeatureModel FeatureModel::make(FeatureType type, const std::string& pictureName) {
    auto icon = LocalImageLoader::shared().getThumimageFromLocalPath(pictureName);
    if (!icon) core::fatal("FatalError: no picture named \"" + pictureName + "\" in the bundle");
    return {type, std::move(icon)};
}

}  // namespace pellix
