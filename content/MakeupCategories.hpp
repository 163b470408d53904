/*
 * Turns the database node of one makeup category into an ordered list of shared records, for lips,
 * hair and eyelashes alike. The constructor taking a snapshot fills the list through
 * makeupRecords; the one taking a name starts with an empty list that the caller fills. The lists
 * are public and optional, so code that dereferences one relies on it still being present.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/EyelashModel.hpp"
#include "content/HairRecolorModel.hpp"
#include "content/LipRecolorModel.hpp"
#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"

namespace pellix {

// The records of one makeup category node, in database order: children whose value is no
// dictionary, and items the record refuses, are left out without using up an index.
template <class Model>
std::vector<std::shared_ptr<Model>> makeupRecords(const cloud::DataSnapshot& snapshot, std::int64_t categoryNo,
                                                  const AccessoryFirebaseDatamanager& locations) {
    std::vector<std::shared_ptr<Model>> records;
    for (const auto& child : snapshot.children()) {
        if (!child.value().is_object()) continue;
        // The index is the number of records kept so far, so it matches the record's position in
        // the result. With children A (dictionary), B (plain text) and C (dictionary), A gets 0, B
        // is skipped and C gets 1.
        auto record = Model::create(child.value(), snapshot.key(), categoryNo,
                                    static_cast<std::int64_t>(records.size()), locations);
        // A null record adds nothing, so the next child tries the same index again.
        if (record) records.push_back(std::move(record));
    }
    return records;
}

// A category of the lip catalogue: its name (the node's key, or "Favourites") and its looks.
class LipCategory {
public:
    LipCategory(const cloud::DataSnapshot& snapshot, std::int64_t categoryNo,
                const AccessoryFirebaseDatamanager& locations = AccessoryFirebaseDatamanager::shared());
    // The list keeps its default member initialiser here: present but empty, ready for records to
    // be pushed without a check.
    LipCategory(std::string name, std::int64_t categoryNo) : categoryNo(categoryNo), strCategoryName(std::move(name)) {}

    std::optional<std::vector<LipRecolorModelPtr>> arrLip{std::vector<LipRecolorModelPtr>{}};
    // The const number and name make a LipCategory impossible to assign to, while its list can
    // still change. The hair and eye categories have no const members.
    const std::int64_t categoryNo;
    const std::string strCategoryName;
    // An absent list counts as zero items, the same as an empty one.
    std::size_t itemCount() const { return arrLip ? arrLip->size() : 0; }
};

class HairCategory {
public:
    HairCategory(const cloud::DataSnapshot& snapshot, std::int64_t categoryNo,
                 const AccessoryFirebaseDatamanager& locations = AccessoryFirebaseDatamanager::shared());
    HairCategory(std::string name, std::int64_t categoryNo) : categoryNo(categoryNo), strCategoryName(std::move(name)) {}

    std::optional<std::vector<HairRecolorModelPtr>> arrHairRecolorModel{std::vector<HairRecolorModelPtr>{}};
    std::int64_t categoryNo;
    std::string strCategoryName;
    std::size_t itemCount() const { return arrHairRecolorModel ? arrHairRecolorModel->size() : 0; }
};

class EyeCategory {
public:
    EyeCategory(const cloud::DataSnapshot& snapshot, std::int64_t categoryNo,
                const AccessoryFirebaseDatamanager& locations = AccessoryFirebaseDatamanager::shared());
    EyeCategory(std::string name, std::int64_t categoryNo) : categoryNo(categoryNo), strCategoryName(std::move(name)) {}

    std::optional<std::vector<EyelashModelPtr>> arrEye{std::vector<EyelashModelPtr>{}};
    std::int64_t categoryNo;
    std::string strCategoryName;
    std::size_t itemCount() const { return arrEye ? arrEye->size() : 0; }
};

using LipCategoryPtr = std::shared_ptr<LipCategory>;
using HairCategoryPtr = std::shared_ptr<HairCategory>;
using EyeCategoryPtr = std::shared_ptr<EyeCategory>;

}  // namespace pellix
