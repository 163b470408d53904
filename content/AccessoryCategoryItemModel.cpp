/*
 * Maps catalogue records of five kinds onto one item type, so that a panel can treat them alike.
 * Every createItems overload walks its records in order and goes through makeItem, which sets the
 * fields common to all kinds. The three makeup kinds share a template because their records use
 * the same field names; filters and light effects name theirs differently and have loops of their
 * own. The lists must not hold null records.
 */
#include "content/AccessoryCategoryItemModel.hpp"

#include <array>

namespace pellix {
namespace {

// The order must follow the cases of CategoryItemType: rawValue uses the case as an index, and the
// reverse lookup casts the index back. Lip, for example, is case 3 and finds "Lip" at index 3.
constexpr std::array<std::string_view, 6> itemTypeNames{"Filter", "LightFx", "Promotion", "Lip", "Hair", "Eye"};

// The maker comes in as a pointer because makeItem is private: this free function could not name
// it, while the class's own members may pass its address.
template <class Record>
std::vector<AccessoryCategoryItemModelPtr> makeupItems(const std::vector<std::shared_ptr<Record>>& records,
                                                       CategoryItemType type,
                                                       AccessoryCategoryItemModelPtr (*make)(CategoryItemType, std::int64_t,
                                                                                             std::int64_t, bool)) {
    std::vector<AccessoryCategoryItemModelPtr> items;
    items.reserve(records.size());
    for (const auto& record : records) items.push_back(make(type, record->categoryNo, record->index, record->isFavorite()));
    return items;
}

}  // namespace

std::string_view rawValue(CategoryItemType type) { return itemTypeNames[static_cast<std::size_t>(type)]; }

std::optional<CategoryItemType> categoryItemTypeFromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < itemTypeNames.size(); ++i)
        if (itemTypeNames[i] == raw) return static_cast<CategoryItemType>(i);
    return std::nullopt;
}

// The favourite flag is copied here, so a later change to the record does not reach an item
// already built. The number goes into filterNo for every kind; lightFXNo stays unset.
AccessoryCategoryItemModelPtr AccessoryCategoryItemModel::makeItem(CategoryItemType type, std::int64_t categoryNo,
                                                                   std::int64_t number, bool favourite) {
    auto item = std::make_shared<AccessoryCategoryItemModel>();
    item->type = type;
    item->title = "";
    item->categoryNo = categoryNo;
    item->filterNo = number;
    item->isFavourite = favourite;
    return item;
}

std::vector<AccessoryCategoryItemModelPtr> AccessoryCategoryItemModel::createItems(
    const std::vector<LipRecolorModelPtr>& lipModels) {
    return makeupItems(lipModels, CategoryItemType::Lip, &makeItem);
}

std::vector<AccessoryCategoryItemModelPtr> AccessoryCategoryItemModel::createItems(
    const std::vector<HairRecolorModelPtr>& hairModels) {
    return makeupItems(hairModels, CategoryItemType::Hair, &makeItem);
}

std::vector<AccessoryCategoryItemModelPtr> AccessoryCategoryItemModel::createItems(
    const std::vector<EyelashModelPtr>& eyelashModels) {
    return makeupItems(eyelashModels, CategoryItemType::Eye, &makeItem);
}

std::vector<AccessoryCategoryItemModelPtr> AccessoryCategoryItemModel::createItems(const std::vector<FilterPtr>& filters) {
    std::vector<AccessoryCategoryItemModelPtr> items;
    items.reserve(filters.size());
    for (const auto& record : filters) {
        auto item = makeItem(CategoryItemType::Filter, record->iCategoryNo, record->iFilterNo, record->isFavorite());
        item->title = record->getFilterTitle();
        item->categoryTitle = record->strCategoryName;
        item->filter = record;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<AccessoryCategoryItemModelPtr> AccessoryCategoryItemModel::createItems(const std::vector<LightFXPtr>& lightFXs) {
    std::vector<AccessoryCategoryItemModelPtr> items;
    items.reserve(lightFXs.size());
    for (const auto& record : lightFXs)
        items.push_back(makeItem(CategoryItemType::LightFx, record->iCategoryNo, record->iLightFXNo, record->isFavorite()));
    return items;
}

}  // namespace pellix
