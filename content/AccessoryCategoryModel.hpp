#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/AccessoryCategoryItemModel.hpp"
#include "content/MakeupCategories.hpp"

namespace pellix {

enum class CategoryType { Favourite, Category };
std::string_view rawValue(CategoryType type);  // "Favourite", "Category"
std::optional<CategoryType> categoryTypeFromRawValue(std::string_view raw);

// One tab of a panel's category strip. A built list has the favourite category ("Favourite",
// number 0) first, then one category per catalogue category i ≥ 1 with number i; the favourite
// category holds the very item objects of the home categories flagged favourite, in category
// order, then item order.
class AccessoryCategoryModel {
public:
    std::optional<CategoryType> categoryType;
    std::optional<std::string> title;
    std::optional<std::vector<AccessoryCategoryItemModelPtr>> categoryItems;
    bool isSelected = false;
    std::optional<std::int64_t> categoryNo;

    using Ptr = std::shared_ptr<AccessoryCategoryModel>;

    // Entry 0 of a catalogue list (its own favourites) is never read.
    static std::vector<Ptr> createCategories(const std::vector<LipCategoryPtr>& lipCategories);
    static std::vector<Ptr> createCategories(const std::vector<HairCategoryPtr>& hairCategories);
    static std::vector<Ptr> createCategories(const std::vector<EyeCategoryPtr>& eyeCategories);

    // The filter and light-effect catalogues: categories with `strCategoryName` and the list
    // `filters` or `arrLightFX`.
    template <class FilterCategory>
        requires requires(FilterCategory& c) { c.filters; }
    static std::vector<Ptr> createCategories(const std::vector<std::shared_ptr<FilterCategory>>& filterCategories) {
        return build(filterCategories, [](const FilterCategory& category) {
            return AccessoryCategoryItemModel::createItems(listOf(category.filters));
        });
    }
    template <class LightFXCategory>
        requires requires(LightFXCategory& c) { c.arrLightFX; }
    static std::vector<Ptr> createCategories(const std::vector<std::shared_ptr<LightFXCategory>>& lightFXCategories) {
        return build(lightFXCategories, [](const LightFXCategory& category) {
            return AccessoryCategoryItemModel::createItems(listOf(category.arrLightFX));
        });
    }

private:
    // A catalogue category's record list, whether it is held as an optional list or a plain one.
    template <class List>
    static const List& listOf(const List& list) {
        return list;
    }
    template <class List>
    static List listOf(const std::optional<List>& list) {
        return list.value_or(List{});
    }

    static Ptr favouriteCategory();
    static Ptr category(std::string title, std::int64_t number, std::vector<AccessoryCategoryItemModelPtr> items,
                        const Ptr& favourites);

    template <class Catalogue, class ItemsOf>
    static std::vector<Ptr> build(const std::vector<std::shared_ptr<Catalogue>>& catalogue, ItemsOf itemsOf) {
        std::vector<Ptr> result{favouriteCategory()};
        for (std::size_t w = 1; w < catalogue.size(); ++w)
            result.push_back(category(catalogue[w]->strCategoryName, static_cast<std::int64_t>(w), itemsOf(*catalogue[w]),
                                      result.front()));
        return result;
    }
};

using AccessoryCategoryModelPtr = AccessoryCategoryModel::Ptr;

}  // namespace pellix
