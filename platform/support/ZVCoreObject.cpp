/*
 * Reads and writes an entity object's attribute values, checking each write against the context's
 * model before anything changes, so a refused write leaves the values as they were.
 */
#include "platform/support/ZVCoreObject.hpp"

namespace pellix::support {

std::string ZVCoreObject::guid() const {
    const auto& v = value("guid");
    return v.is_string() ? v.get<std::string>() : std::string();
}

const nlohmann::json& ZVCoreObject::value(std::string_view key) const {
    // Returned by reference when the key is absent, so it has to outlive the call.
    static const nlohmann::json none;
    auto it = values_.find(key);
    return it == values_.end() ? none : *it;
}

core::Result<bool> ZVCoreObject::setValue(const std::string& key, nlohmann::json value) {
    auto context = context_.lock();
    if (!context) return core::Error{entityName_ + "." + key + ": the object's context is closed"};
    if (isDeleted()) return core::Error{entityName_ + "." + key + ": the object was deleted"};
    const auto* attribute = context->model().attribute(entityName_, key);
    if (!attribute) return core::Error{entityName_ + " has no attribute " + key};
    if (!attribute->accepts(value)) return core::Error{entityName_ + "." + key + " cannot hold " + value.dump()};
    // Has to come before the assignment, while values_ still holds the old value; an object that
    // is not in the stored state skips it.
    if (state_ == State::stored) context->objectWillChange(shared_from_this());
    values_[key] = std::move(value);
    return true;
}

void ZVCoreObject::mustSet(const std::string& key, nlohmann::json value) {
    if (auto set = setValue(key, std::move(value)); !set) core::fatal(set.error());
}

}  // namespace pellix::support
