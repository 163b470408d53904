#pragma once
#include <optional>
#include <string>

namespace pellix {

// Typed reads and writes of the standard user defaults, for the screens that keep small counters
// and flags there. Each write reaches the defaults file at once.
struct ZVRUserDefaults {
    static void setInteger(long long value, const std::string& key);
    static long long integerForKey(const std::string& key);  // 0 when absent
    static void setBool(bool value, const std::string& key);
    static bool boolForKey(const std::string& key);  // false when absent
    static void setString(const std::string& value, const std::string& key);
    static std::optional<std::string> stringForKey(const std::string& key);  // none when absent or not a text
};

}  // namespace pellix
