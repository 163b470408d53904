#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/EyelashModel.hpp"
#include "content/Filter.hpp"
#include "content/HairRecolorModel.hpp"
#include "content/LightFX.hpp"
#include "content/LipRecolorModel.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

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
    FilterPtr filter;
    LightFXPtr lightFX;
    LipRecolorModelPtr lipRecolorModel;
    HairRecolorModelPtr hairRecolorModel;
    EyelashModelPtr eyeLashModel;

    using Ptr = std::shared_ptr<AccessoryCategoryItemModel>;

    // One item per record, in order. The makeup and light-effect panels attach the record itself
    // afterwards; the filter items carry theirs.
    static std::vector<Ptr> createItems(const std::vector<LipRecolorModelPtr>& lipModels);
    static std::vector<Ptr> createItems(const std::vector<HairRecolorModelPtr>& hairModels);
    static std::vector<Ptr> createItems(const std::vector<EyelashModelPtr>& eyelashModels);

    // Filter items carry their filter record; light-effect items get theirs from the panel.
    static std::vector<Ptr> createItems(const std::vector<FilterPtr>& filters);
    static std::vector<Ptr> createItems(const std::vector<LightFXPtr>& lightFXs);

private:
    static Ptr makeItem(CategoryItemType type, std::int64_t categoryNo, std::int64_t number, bool favourite);
};

using AccessoryCategoryItemModelPtr = AccessoryCategoryItemModel::Ptr;

}  // namespace pellix
