#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "content/EyelashModel.hpp"
#include "content/HairRecolorModel.hpp"
#include "content/LipRecolorModel.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

class Filter;   // a colour-lookup filter of the filter catalogue
class LightFX;  // a light effect of the light-effect catalogue

// The kind of content a panel item stands for; raw values are the case names.
enum class CategoryItemType { Filter, LightFx, Promotion, Lip, Hair, Eye };
std::string_view rawValue(CategoryItemType type);
std::optional<CategoryItemType> categoryItemTypeFromRawValue(std::string_view raw);

// One cell of a panel's item strip, whatever the content kind. Shared by reference: a favourite
// item sits in its home category and in the favourite category as one object.
class AccessoryCategoryItemModel {
public:
    std::optional<CategoryItemType> type;
    std::optional<std::string> title;      // the filter's title; empty text for the other kinds
    std::optional<std::string> subTitle;
    img::ImagePtr icon;
    img::ImagePtr filterAppliedIcon;
    bool isSelected = false;
    std::optional<std::string> categoryTitle;  // filters only
    std::optional<std::int64_t> categoryNo;
    std::optional<std::int64_t> filterNo;      // the item's number in its home category, every kind
    std::optional<std::int64_t> lightFXNo;
    bool isFavourite = false;                  // the record's flag when the item was built
    std::shared_ptr<Filter> filter;
    std::shared_ptr<LightFX> lightFX;
    LipRecolorModelPtr lipRecolorModel;
    HairRecolorModelPtr hairRecolorModel;
    EyelashModelPtr eyeLashModel;

    using Ptr = std::shared_ptr<AccessoryCategoryItemModel>;

    // One item per record, in order. The makeup and light-effect panels attach the record itself
    // afterwards; the filter items carry theirs.
    static std::vector<Ptr> createItems(const std::vector<LipRecolorModelPtr>& lipModels);
    static std::vector<Ptr> createItems(const std::vector<HairRecolorModelPtr>& hairModels);
    static std::vector<Ptr> createItems(const std::vector<EyelashModelPtr>& eyelashModels);

    // Filters: anything with `iCategoryNo`, `iFilterNo`, `strCategoryName`, `getFilterTitle()`
    // and `isFavorite()`, as the filter catalogue's records have.
    template <class FilterRecord>
        requires requires(FilterRecord& f) { f.getFilterTitle(); }
    static std::vector<Ptr> createItems(const std::vector<std::shared_ptr<FilterRecord>>& filters) {
        std::vector<Ptr> items;
        for (const auto& record : filters) {
            auto item = makeItem(CategoryItemType::Filter, record->iCategoryNo, record->iFilterNo, record->isFavorite());
            item->title = record->getFilterTitle();
            item->categoryTitle = record->strCategoryName;
            // The record itself once it is the catalogue's `Filter` (a stand-in type carries none).
            if constexpr (std::is_convertible_v<std::shared_ptr<FilterRecord>, std::shared_ptr<Filter>>) item->filter = record;
            items.push_back(std::move(item));
        }
        return items;
    }

    // Light effects: anything with `iCategoryNo`, `iLightFXNo` and `isFavorite()`.
    template <class LightFXRecord>
        requires requires(LightFXRecord& l) { l.iLightFXNo; }
    static std::vector<Ptr> createItems(const std::vector<std::shared_ptr<LightFXRecord>>& lightFXs) {
        std::vector<Ptr> items;
        for (const auto& record : lightFXs)
            items.push_back(makeItem(CategoryItemType::LightFx, record->iCategoryNo, record->iLightFXNo, record->isFavorite()));
        return items;
    }

private:
    static Ptr makeItem(CategoryItemType type, std::int64_t categoryNo, std::int64_t number, bool favourite);
};

using AccessoryCategoryItemModelPtr = AccessoryCategoryItemModel::Ptr;

}  // namespace pellix
