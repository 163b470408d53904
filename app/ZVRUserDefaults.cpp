/*
 * Passes each read and write straight to the one shared defaults store and keeps nothing itself,
 * so callers using the same key see each other's values.
 */
#include "app/ZVRUserDefaults.hpp"

#include "platform/core/UserDefaults.hpp"

namespace pellix {

void ZVRUserDefaults::setInteger(long long value, const std::string& key) { core::UserDefaults::standard().setValue(key, value); }
long long ZVRUserDefaults::integerForKey(const std::string& key) { return core::UserDefaults::standard().integerForKey(key); }
void ZVRUserDefaults::setBool(bool value, const std::string& key) { core::UserDefaults::standard().setValue(key, value); }
bool ZVRUserDefaults::boolForKey(const std::string& key) { return core::UserDefaults::standard().boolForKey(key); }
void ZVRUserDefaults::setString(const std::string& value, const std::string& key) { core::UserDefaults::standard().setValue(key, value); }
std::optional<std::string> ZVRUserDefaults::stringForKey(const std::string& key) {
    // The raw value is fetched so that a missing key stays distinct from a stored empty text: the
    // first gives none, the second an empty string.
    const auto value = core::UserDefaults::standard().objectForKey(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

}  // namespace pellix
