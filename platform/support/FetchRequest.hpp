#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pellix::support {

struct SortDescriptor {
    std::string key;
    bool ascending = true;
};

// Only objects whose attribute equals the value (compared as the store compares; null matches nothing).
struct AttributeMatch {
    std::string key;
    nlohmann::json value;
};

// What to read: objects of an entity (and, unless told otherwise, of its sub-entities), in the
// order of the sort descriptors; ties keep the order in which the objects were inserted.
struct FetchRequest {
    std::string entityName;
    std::vector<SortDescriptor> sortDescriptors;
    bool includesSubentities = true;
    std::optional<AttributeMatch> match;
};

}  // namespace pellix::support
