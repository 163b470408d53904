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

    static std::vector<Ptr> createCategories(const std::vector<std::shared_ptr<FilterCategory>>& filterCategories);
    static std::vector<Ptr> createCategories(const std::vector<std::shared_ptr<LightFXCategory>>& lightFXCategories);

private:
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
