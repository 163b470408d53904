/*
 * Checks a set of entity descriptions once, at construction, and then answers lookups on it. The
 * constructor works in passes, since each relies on what the one before settled: names indexed,
 * then parents found, then object makers inherited, then attribute names compared. The other
 * lookups build on the walk from an entity up to its root, which is redone on each call. The
 * pointers handed out point into the model's own vector, so they last no longer than the model.
 */
#include "platform/support/ObjectModel.hpp"

#include <algorithm>
#include <set>

#include "platform/core/Fatal.hpp"
#include "platform/core/JsonNesting.hpp"
#include "platform/support/Sqlite.hpp"
#include "platform/support/ZVCoreObject.hpp"

namespace pellix::support {

namespace {
constexpr const char* kGuid = "guid";
}

bool AttributeDescription::accepts(const nlohmann::json& v) const {
    if (v.is_null()) return true;
    switch (kind) {
        case AttributeKind::text:
            return v.is_string();
        // A boolean passes because SqliteStatement::bind stores it as the integer 1 or 0.
        case AttributeKind::number:
            return v.is_number() || v.is_boolean();
        case AttributeKind::date:
            return v.is_number();
        case AttributeKind::object:
            return core::nestsWithin(v);
    }
    return false;
}

ObjectModel::ObjectModel(std::vector<EntityDescription> entities) : entities_(std::move(entities)) {
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        auto& e = entities_[i];
        if (!isPlainIdentifier(e.name)) core::fatal("entity name is not a plain identifier: " + e.name);
        // Positions rather than pointers are indexed, so a copied model finds its own entities.
        if (!index_.emplace(e.name, i).second) core::fatal("entity declared twice: " + e.name);
        const bool hasGuid = std::any_of(e.attributes.begin(), e.attributes.end(),
                                         [](const AttributeDescription& a) { return a.name == kGuid; });
        // Only roots get it: a child that declares it too fails the uniqueness check below.
        if (e.parent.empty() && !hasGuid) e.attributes.insert(e.attributes.begin(), {kGuid, AttributeKind::text});
    }
    // A separate pass, because a parent may be declared after its child. Unchecked, chain would
    // stop at the unknown name and take the child for a root.
    for (const auto& e : entities_)
        if (!e.parent.empty() && !entity(e.parent)) core::fatal(e.name + " names an unknown parent " + e.parent);
    for (auto& e : entities_) {
        // Without a class of its own an entity's objects are of its nearest ancestor's class.
        for (auto links = chain(e.name); !e.makeObject && !links.empty(); links.pop_back())
            e.makeObject = links.back()->makeObject;
        if (!e.makeObject) e.makeObject = [] { return std::make_shared<ZVCoreObject>(); };
    }
    for (const auto& e : entities_) {
        // Attribute names stay unique along a chain, so a row's columns never clash.
        std::set<std::string> seen;
        for (const auto* link : chain(e.name))
            for (const auto& a : link->attributes) {
                if (!isPlainIdentifier(a.name)) core::fatal("attribute name is not a plain identifier: " + a.name);
                if (!seen.insert(a.name).second) core::fatal(e.name + " declares " + a.name + " twice");
            }
    }
}

const EntityDescription* ObjectModel::entity(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entities_[it->second];
}

std::vector<const EntityDescription*> ObjectModel::chain(std::string_view name) const {
    std::vector<const EntityDescription*> links;
    for (const auto* e = entity(name); e; e = e->parent.empty() ? nullptr : entity(e->parent)) {
        // With two entities naming each other as parent, the third link pushed makes 3 > 2 and
        // ends the walk.
        if (links.size() > entities_.size()) core::fatal("entity inheritance loops at " + std::string(name));
        links.push_back(e);
    }
    std::reverse(links.begin(), links.end());
    return links;
}

// Members come in declaration order, so a child may precede its parent; an unknown name gives an
// empty list.
std::vector<const EntityDescription*> ObjectModel::family(std::string_view name) const {
    std::vector<const EntityDescription*> members;
    for (const auto& e : entities_) {
        const auto links = chain(e.name);
        if (std::any_of(links.begin(), links.end(), [&](const EntityDescription* l) { return l->name == name; }))
            members.push_back(&e);
    }
    return members;
}

const EntityDescription& ObjectModel::root(std::string_view name) const {
    const auto links = chain(name);
    // An unknown name has an empty chain, which has no front to return.
    if (links.empty()) core::fatal("unknown entity " + std::string(name));
    return *links.front();
}

const AttributeDescription* ObjectModel::attribute(std::string_view entityName, std::string_view attributeName) const {
    for (const auto* link : chain(entityName))
        for (const auto& a : link->attributes)
            if (a.name == attributeName) return &a;
    return nullptr;
}

}  // namespace pellix::support
