#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Tune.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// One colour-lookup filter of the built-in catalogue, shared by its category, the favourites
// entry and the panel's items. Identified by (category number, filter number); its lookup picture
// comes from the content server.
class Filter {
public:
    Filter() = default;
    ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    bool isSelected = false;
    std::string strCategoryName;
    std::int64_t iCategoryNo = 0;
    std::int64_t iFilterNo = 0;
    std::string lookupImageName;  // "lookup01.png" for filter 0
    img::ImagePtr lookupImage;    // once the item cell has fetched it
    TunePtr tune;                 // the intensity, kept across selections
    img::ImagePtr thumImage;

    // Kept in the standard user defaults under the category name followed by the lookup name,
    // read and written there every time.
    bool isFavorite() const;
    void setIsFavorite(bool favourite);
    // "None" for filter 0, else the category's first character and the filter number ("B3").
    std::string getFilterTitle() const;
    // The picture coloured through the lookup picture becomes the thumbnail. Without a lookup
    // picture of 512 × 512 (or a picture) the thumbnail stays as it was, and the console says so.
    void setFilteredThumbImage(const img::ImagePtr& image);
    const img::ImagePtr& getFilteredThumImage() const { return thumImage; }
};

using FilterPtr = std::shared_ptr<Filter>;

// A category of filters.
class FilterCategory {
public:
    // `count` filters numbered from 0, with lookup pictures lookup01.png onwards and an intensity of
    // 1 on 0 … 1.
    FilterCategory(std::int64_t count, std::int64_t categoryNo, std::string name);

    std::int64_t numberOfFilter = 0;
    std::vector<FilterPtr> filters;
    std::int64_t iCategoryNo = 0;
    std::string strCategoryName;

    // The built-in catalogue: the favourites entry at 0 (every filter flagged favourite, in
    // catalogue order), then Basic, DuoTone, B&W, Vintage, Western and Summer numbered 1 to 6.
    static std::vector<std::shared_ptr<FilterCategory>> createFilterCategories();
};

}  // namespace pellix
