/*
 * Each constructor reads its node's children into records through makeupRecords and keeps the
 * node's key as the category name. The three differ only in the record type and in the member that
 * holds the list.
 */
#include "content/MakeupCategories.hpp"

namespace pellix {

// Inside the initialisers `categoryNo` names the parameter, not the member. That matters because
// the list is declared, and so initialised, before the member is set.
LipCategory::LipCategory(const cloud::DataSnapshot& snapshot, std::int64_t categoryNo,
                         const AccessoryFirebaseDatamanager& locations)
    : arrLip(makeupRecords<LipRecolorModel>(snapshot, categoryNo, locations)),
      categoryNo(categoryNo),
      strCategoryName(snapshot.key()) {}

HairCategory::HairCategory(const cloud::DataSnapshot& snapshot, std::int64_t categoryNo,
                           const AccessoryFirebaseDatamanager& locations)
    : arrHairRecolorModel(makeupRecords<HairRecolorModel>(snapshot, categoryNo, locations)),
      categoryNo(categoryNo),
      strCategoryName(snapshot.key()) {}

EyeCategory::EyeCategory(const cloud::DataSnapshot& snapshot, std::int64_t categoryNo,
                         const AccessoryFirebaseDatamanager& locations)
    : arrEye(makeupRecords<EyelashModel>(snapshot, categoryNo, locations)),
      categoryNo(categoryNo),
      strCategoryName(snapshot.key()) {}

}  // namespace pellix
