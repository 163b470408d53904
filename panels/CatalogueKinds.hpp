/*
 * Gives five kinds of catalogue record one set of static names, so that code written once can take
 * a kind as a template argument. The structs hold no state and work on the categories, records and
 * items passed in. Lip, hair and eye offer the full set, with request fetching their categories
 * through MakeupDataManager. The filter and light effect kinds offer less, so generic code can use
 * only the names its kind has.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "content/AccessoryCategoryItemModel.hpp"
#include "content/Filter.hpp"
#include "content/LightFX.hpp"
#include "content/MakeupCategories.hpp"
#include "content/MakeupDataManager.hpp"
#include "foundation/Tool.hpp"

namespace pellix {

// What a panel knows of one kind of catalogue: its records' lists and numbers, which entry of the
// favourites list a record is, and what binding gives an item. `bind` runs on the main queue. A
// makeup record's `resetTunes` gives it new tunes at their first values (the panel's sliders start
// there).

struct LipKind {
    using Record = LipRecolorModel;
    using Category = LipCategory;
    static constexpr Tool::Case tool = Tool::Lip;
    // An absent list is created empty on first use, so the caller can append straight away. The
    // reference points into the category and is valid as long as the category keeps that list.
    static std::vector<LipRecolorModelPtr>& records(LipCategory& c) { return c.arrLip ? *c.arrLip : c.arrLip.emplace(); }
    static std::int64_t categoryNo(const Record& r) { return r.categoryNo; }
    static std::int64_t number(const Record& r) { return r.index; }
    // Entries are matched on category and id, while number gives the index. Two records with the
    // same category and id are the same entry even when their indexes differ, say 2 and 5.
    static bool sameEntry(const Record& a, const Record& b) { return a.categoryNo == b.categoryNo && a.id == b.id; }
    static void resetTunes(Record& r) { r.createTunes(); }
    // The record must not be null. Binding clears the item's mark, so a caller that rebinds the
    // selected item has to mark it again. The item's type and its other record fields are left as
    // they were.
    static void bind(AccessoryCategoryItemModel& item, const LipRecolorModelPtr& r) {
        item.filterNo = r->index;
        item.lipRecolorModel = r;
        item.isSelected = false;
    }
    static void request(MakeupDataManager& m, std::function<void(const std::vector<LipCategoryPtr>&)> done) {
        m.getLipCategoryAfterDownload(std::move(done));
    }
};

struct HairKind {
    using Record = HairRecolorModel;
    using Category = HairCategory;
    static constexpr Tool::Case tool = Tool::Hair;
    // Asking for the records of a category that has none changes it: afterwards it holds an empty
    // list instead of no list.
    static std::vector<HairRecolorModelPtr>& records(HairCategory& c) {
        return c.arrHairRecolorModel ? *c.arrHairRecolorModel : c.arrHairRecolorModel.emplace();
    }
    static std::int64_t categoryNo(const Record& r) { return r.categoryNo; }
    static std::int64_t number(const Record& r) { return r.index; }
    static bool sameEntry(const Record& a, const Record& b) { return a.categoryNo == b.categoryNo && a.id == b.id; }
    static void resetTunes(Record& r) { r.createTunes(); }
    // The item shares the record instead of copying it, so a later change to the record, such as
    // new tunes, is seen through the item too.
    static void bind(AccessoryCategoryItemModel& item, const HairRecolorModelPtr& r) {
        item.filterNo = r->index;
        item.hairRecolorModel = r;
        item.isSelected = false;
    }
    static void request(MakeupDataManager& m, std::function<void(const std::vector<HairCategoryPtr>&)> done) {
        m.getHairCategoryAfterDownload(std::move(done));
    }
};

struct EyeKind {
    using Record = EyelashModel;
    using Category = EyeCategory;
    static constexpr Tool::Case tool = Tool::Eye;
    static std::vector<EyelashModelPtr>& records(EyeCategory& c) { return c.arrEye ? *c.arrEye : c.arrEye.emplace(); }
    static std::int64_t categoryNo(const Record& r) { return r.categoryNo; }
    static std::int64_t number(const Record& r) { return r.index; }
    // Both parts are needed for a match: id 4 in category 1 and id 4 in category 2 are different
    // entries.
    static bool sameEntry(const Record& a, const Record& b) { return a.categoryNo == b.categoryNo && a.id == b.id; }
    static void resetTunes(Record& r) { r.createTune(); }
    static void bind(AccessoryCategoryItemModel& item, const EyelashModelPtr& r) {
        item.filterNo = r->index;
        item.eyeLashModel = r;
        item.isSelected = false;
    }
    static void request(MakeupDataManager& m, std::function<void(const std::vector<EyeCategoryPtr>&)> done) {
        m.getEyeCategoryAfterDownload(std::move(done));
    }
};

struct FilterKind {
    using Record = Filter;
    using Category = FilterCategory;
    static constexpr Tool::Case tool = Tool::Filters;
    // The filter list is a plain member, so nothing has to be created before it is returned.
    static std::vector<FilterPtr>& records(FilterCategory& c) { return c.filters; }
    static std::int64_t categoryNo(const Record& r) { return r.iCategoryNo; }
    static std::int64_t number(const Record& r) { return r.iFilterNo; }
    // Filters are matched on the same value that number returns, unlike the makeup kinds, which
    // compare ids.
    static bool sameEntry(const Record& a, const Record& b) {
        return a.iCategoryNo == b.iCategoryNo && a.iFilterNo == b.iFilterNo;
    }
};

struct LightFXKind {
    using Record = LightFX;
    using Category = LightFXCategory;
    static constexpr Tool::Case tool = Tool::LightFX;
    static std::vector<LightFXPtr>& records(LightFXCategory& c) { return c.arrLightFX; }
    static std::int64_t categoryNo(const Record& r) { return r.iCategoryNo; }
    static std::int64_t number(const Record& r) { return r.iLightFXNo; }
    static bool sameEntry(const Record& a, const Record& b) {
        return a.iCategoryNo == b.iCategoryNo && a.iLightFXNo == b.iLightFXNo;
    }
    // The number goes into lightFXNo, and filterNo is not touched. Readiness of a light effect
    // item then depends on the record's overlayImage.
    static void bind(AccessoryCategoryItemModel& item, const LightFXPtr& r) {
        item.lightFXNo = r->iLightFXNo;
        item.lightFX = r;
        item.isSelected = false;
    }
};

}  // namespace pellix
