/*
 * Builds a panel's category strip from any of five catalogue lists. Each createCategories overload
 * hands the template build a lambda that turns one catalogue category into items. build makes the
 * favourites first and then calls category for entry 1 onwards, which also adds the flagged items
 * to the favourites, so the front entry fills up while the later ones are made. A catalogue that
 * is empty or holds entry 0 alone still gives the favourites category.
 */
#include "content/AccessoryCategoryModel.hpp"

namespace pellix {

std::string_view rawValue(CategoryType type) { return type == CategoryType::Favourite ? "Favourite" : "Category"; }

std::optional<CategoryType> categoryTypeFromRawValue(std::string_view raw) {
    if (raw == "Favourite") return CategoryType::Favourite;
    if (raw == "Category") return CategoryType::Category;
    return std::nullopt;
}

AccessoryCategoryModelPtr AccessoryCategoryModel::favouriteCategory() {
    auto favourites = std::make_shared<AccessoryCategoryModel>();
    favourites->categoryType = CategoryType::Favourite;
    favourites->title = "Favourite";
    // category() appends through this optional without testing it, so the list must exist even
    // while it is empty.
    favourites->categoryItems.emplace();
    favourites->categoryNo = 0;
    return favourites;
}

AccessoryCategoryModelPtr AccessoryCategoryModel::category(std::string title, std::int64_t number,
                                                           std::vector<AccessoryCategoryItemModelPtr> items,
                                                           const Ptr& favourites) {
    auto made = std::make_shared<AccessoryCategoryModel>();
    made->categoryType = CategoryType::Category;
    made->title = std::move(title);
    made->categoryNo = number;
    // Must run before items is moved from below. Only the pointer is copied: if the second of
    // three items is flagged, both lists hold that same object, so selecting it in one shows in
    // the other.
    for (const auto& item : items)
        if (item->isFavourite) favourites->categoryItems->push_back(item);
    made->categoryItems = std::move(items);
    return made;
}

std::vector<AccessoryCategoryModelPtr> AccessoryCategoryModel::createCategories(
    const std::vector<LipCategoryPtr>& lipCategories) {
    // The item list is reached through a dereference, so it must be present in every catalogue
    // entry from 1 onwards; an empty list is fine.
    return build(lipCategories, [](const LipCategory& c) { return AccessoryCategoryItemModel::createItems(*c.arrLip); });
}

std::vector<AccessoryCategoryModelPtr> AccessoryCategoryModel::createCategories(
    const std::vector<HairCategoryPtr>& hairCategories) {
    return build(hairCategories,
                 [](const HairCategory& c) { return AccessoryCategoryItemModel::createItems(*c.arrHairRecolorModel); });
}

std::vector<AccessoryCategoryModelPtr> AccessoryCategoryModel::createCategories(
    const std::vector<EyeCategoryPtr>& eyeCategories) {
    return build(eyeCategories, [](const EyeCategory& c) { return AccessoryCategoryItemModel::createItems(*c.arrEye); });
}

std::vector<AccessoryCategoryModelPtr> AccessoryCategoryModel::createCategories(
    const std::vector<std::shared_ptr<FilterCategory>>& filterCategories) {
    return build(filterCategories, [](const FilterCategory& c) { return AccessoryCategoryItemModel::createItems(c.filters); });
}

std::vector<AccessoryCategoryModelPtr> AccessoryCategoryModel::createCategories(
    const std::vector<std::shared_ptr<LightFXCategory>>& lightFXCategories) {
    return build(lightFXCategories,
                 [](const LightFXCategory& c) { return AccessoryCategoryItemModel::createItems(c.arrLightFX); });
}

}  // namespace pellix
