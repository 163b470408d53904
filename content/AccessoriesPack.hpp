#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "content/AccessoryFirebaseDatamanager.hpp"
#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"

namespace pellix {

// One accessory pack as the database lists it: its pictures are "<n>.png", n from 0 to items − 1,
// in its folder under the accessories folder of the content server.
class AccessoriesPack {
public:
    // A grid never shows more pictures than this, whatever the database says.
    static constexpr std::int64_t maximumItems = 10000;

    std::string folder;
    std::string title;
    std::int64_t index = 0;
    std::int64_t items = 0;

    // From the keys "folder", "title", "index" and "items"; a missing or mistyped text is empty, a
    // number is read as a whole number (text too, by its leading digits), and the item count is
    // kept within 0 … maximumItems.
    static AccessoriesPack initWithInfo(const cloud::DatabaseValue& info);

    // The location of picture n: "<accessories folder>/<folder>/<n>.png". None when the folder could
    // lead elsewhere or the location lies outside the allowed content roots.
    std::optional<std::string> resourcePathForAccessoriesIndex(
        std::int64_t n, const AccessoryFirebaseDatamanager& locations = AccessoryFirebaseDatamanager::shared()) const;

    bool operator==(const AccessoriesPack&) const = default;
};

// A number of the database as a whole number: numbers truncated, text by its leading sign and
// digits (0 without any), anything else 0.
std::int64_t integerValue(const cloud::DatabaseValue& value);

}  // namespace pellix
