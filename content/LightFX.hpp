#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Tune.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// One light effect of the built-in catalogue: an overlay picture (and its thumbnail) on the
// content server, laid over the photo by hand.
class LightFX {
public:
    LightFX() = default;
    ~LightFX();
    LightFX(const LightFX&) = delete;
    LightFX& operator=(const LightFX&) = delete;

    bool isSelected = false;
    std::string strCategoryName;
    std::int64_t iCategoryNo = 0;
    std::int64_t iLightFXNo = 0;
    std::string overLayImageName;       // "All/overlay01/content.png" for effect 0, relative to the folder
    std::string overLayThumbImageName;  // "All/overlay01/thumb.png"
    img::ImagePtr overlayImage;         // once the item cell has fetched it
    TunePtr tune;                       // the opacity, kept across selections

    // Kept in the standard user defaults under the overlay path, read and written there every time.
    bool isFavorite() const;
    void setIsFavorite(bool favourite);
};

using LightFXPtr = std::shared_ptr<LightFX>;

// A category of light effects.
class LightFXCategory {
public:
    // `count` effects numbered from 0 with overlays <name>/overlay01 onwards and an opacity of 0.6
    // on 0.2 … 1.
    LightFXCategory(std::int64_t count, std::int64_t categoryNo, std::string name);

    std::int64_t numberOfLightFX = 0;
    std::vector<LightFXPtr> arrLightFX;
    std::int64_t iCategoryNo = 0;
    std::string strCategoryName;

    // The built-in catalogue: "Favorites" at 0 (every effect flagged favourite, in effect order),
    // then "All" with 44 effects.
    static std::vector<std::shared_ptr<LightFXCategory>> createLightFXCategories();
};

}  // namespace pellix
