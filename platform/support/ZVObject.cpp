/*
 * Keeps a record's values by key and serialises the declared ones, passing both directions through
 * virtual methods so that a subclass can convert each value.
 */
#include "platform/support/ZVObject.hpp"

namespace pellix::support {

void ZVObject::updateWithInfo(const Info& info) {
    // An empty value in the dictionary erases its key, unless a subclass overrides updateValue.
    for (const auto& [key, v] : info) updateValue(v, key);
}

void ZVObject::updateValue(std::any value, const std::string& key) {
    if (value.has_value())
        values_[key] = std::move(value);
    else
        values_.erase(key);
}

std::any ZVObject::valueForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::any() : it->second;
}

ZVObject::Info ZVObject::serializeIntoInfo() const {
    Info info;
    for (const auto& key : declaredProperties()) {
        std::any v = serializeValue(key);
        info[key] = v.has_value() ? std::move(v) : std::any(NullObject{});
    }
    return info;
}

}  // namespace pellix::support
