#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::support {

class ZVCoreObject;

// Kinds of stored attributes: text, a number (integers, reals and booleans), a date, and an
// archived object (any JSON value).
enum class AttributeKind { text, number, date, object };

struct AttributeDescription {
    std::string name;
    AttributeKind kind;

    // Whether a value is of this kind (null, an unset value, always is); an archived object may
    // nest no deeper than any JSON we read back.
    bool accepts(const nlohmann::json& value) const;
};

// One entity: its name (the name of its class), its parent entity (empty for a root), the
// attributes it adds to its parent's, and how to make an object of its class (by default its
// parent's class).
struct EntityDescription {
    std::string name;
    std::string parent;
    std::vector<AttributeDescription> attributes;
    std::function<std::shared_ptr<ZVCoreObject>()> makeObject;
};

// The entities of a store. Every root entity gets the text attribute "guid". A model that names
// an unknown parent, repeats a name or uses a name SQL cannot hold plainly is a programming error.
class ObjectModel {
public:
    explicit ObjectModel(std::vector<EntityDescription> entities);

    const std::vector<EntityDescription>& entities() const { return entities_; }
    const EntityDescription* entity(std::string_view name) const;
    // The entity's ancestors root first, then the entity itself.
    std::vector<const EntityDescription*> chain(std::string_view name) const;
    // The entity and every entity below it.
    std::vector<const EntityDescription*> family(std::string_view name) const;
    const EntityDescription& root(std::string_view name) const;
    // An attribute the entity declares or inherits, or null.
    const AttributeDescription* attribute(std::string_view entityName, std::string_view attributeName) const;

private:
    std::vector<EntityDescription> entities_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

}  // namespace pellix::support
