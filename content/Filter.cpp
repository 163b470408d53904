/*
 * Builds the fixed filter categories and gives each filter its number, lookup picture name,
 * strength and stored favourite flag. The favourites category is gathered from the others and
 * shares their filter objects, so a change to a filter shows in both places.
 */
#include "content/Filter.hpp"

#include <cstdio>

#include "content/LookupThumbnail.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/UserDefaults.hpp"

namespace pellix {

Filter::~Filter() { core::log("Filter Dealloc"); }

// Lookup names repeat from category to category, so the category name goes in front, as in
// "Basiclookup03.png". The setter must build the same key.
bool Filter::isFavorite() const { return core::UserDefaults::standard().boolForKey(strCategoryName + lookupImageName); }

void Filter::setIsFavorite(bool favourite) {
    core::UserDefaults::standard().setValue(strCategoryName + lookupImageName, favourite);
}

std::string Filter::getFilterTitle() const {
    if (iFilterNo == 0) return "None";
    return strCategoryName.substr(0, 1) + std::to_string(iFilterNo);
}

void Filter::setFilteredThumbImage(const img::ImagePtr& image) {
    // Without a result the earlier thumbnail stays in place.
    auto thumbnail = lookupThumbnail(image, lookupImage);
    if (!thumbnail) {
        core::log("Filter: " + strCategoryName + " " + lookupImageName + " needs a picture and its lookup picture for a thumbnail");
        return;
    }
    thumImage = std::move(thumbnail);
}

FilterCategory::FilterCategory(std::int64_t count, std::int64_t categoryNo, std::string name)
    : numberOfFilter(count), iCategoryNo(categoryNo), strCategoryName(std::move(name)) {
    for (std::int64_t i = 1; i <= count; ++i) {
        auto filter = std::make_shared<Filter>();
        filter->iCategoryNo = categoryNo;
        // Numbers start at 0 but lookup names at 1: the third "Basic" filter has number 2, title
        // "B2" and picture "lookup03.png". Number 0 is the one titled "None".
        filter->iFilterNo = i - 1;
        filter->strCategoryName = strCategoryName;
        char lookup[32];
        std::snprintf(lookup, sizeof lookup, "lookup%02lld.png", static_cast<long long>(i));
        filter->lookupImageName = lookup;
        filter->tune = Tune::createTune(1.0f, 0.0f, 1.0f);
        filters.push_back(std::move(filter));
    }
}

std::vector<std::shared_ptr<FilterCategory>> FilterCategory::createFilterCategories() {
    std::vector<std::shared_ptr<FilterCategory>> categories{
        std::make_shared<FilterCategory>(15, 1, "Basic"),  std::make_shared<FilterCategory>(22, 2, "DuoTone"),
        std::make_shared<FilterCategory>(15, 3, "B&W"),    std::make_shared<FilterCategory>(11, 4, "Vintage"),
        std::make_shared<FilterCategory>(9, 5, "Western"), std::make_shared<FilterCategory>(12, 6, "Summer"),
    };
    auto favourites = std::make_shared<FilterCategory>(0, 0, "Favourites");
    // Flags are read once, here; marking a filter later does not change a list already built.
    for (const auto& category : categories)
        for (const auto& filter : category->filters)
            if (filter->isFavorite()) favourites->filters.push_back(filter);
    categories.insert(categories.begin(), favourites);
    return categories;
}

}  // namespace pellix
