/*
 * Looks up one bundle information value by numeric index. The index becomes a key, the key is
 * searched in a JSON object rebuilt on each call, and the two typed getters convert what was
 * found.
 */
#include "foundation/AppInfo.hpp"

#include <array>

#include "platform/core/Bundle.hpp"
#include "platform/core/Files.hpp"

namespace pellix {

namespace app_info {
nlohmann::json value(long long index) {
    // An index outside the table maps to an empty key and ends here as null, before the file is
    // read.
    const std::string key = AppInfo::keyMapper(index);
    if (key.empty()) return nullptr;
    nlohmann::json info = {{"CFBundleDisplayName", "Pellix"}};
    if (const auto file = core::Bundle::path("Info.json")) {
        // Merged over the built-in entry, so a display name in the file replaces "Pellix", and an
        // absent or unreadable file leaves it standing.
        if (auto read = core::readJsonObject(*file)) info.update(read.value());
    }
    const auto it = info.find(key);
    return it == info.end() ? nlohmann::json(nullptr) : *it;
}
}  // namespace app_info

std::string AppInfo::keyMapper(long long index) {
    static constexpr std::array<const char*, 6> keys{"UIMainStoryboardFile",       "CFBundleName",
                                                     "CFBundleDisplayName",        "CFBundleIdentifier",
                                                     "CFBundleShortVersionString", "CFBundleVersion"};
    // A negative index wraps to a huge unsigned number, so one comparison rejects both ends: -1
    // and 6 both give the empty text.
    const auto unsignedIndex = static_cast<unsigned long long>(index);
    return unsignedIndex < keys.size() ? keys[unsignedIndex] : "";
}

std::string AppInfo::stringValueForKey(long long keyIndex) {
    const auto value = app_info::value(keyIndex);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return {};
}

std::optional<double> AppInfo::numberValueForKey(long long keyIndex) {
    const auto value = app_info::value(keyIndex);
    if (value.is_number()) return value.get<double>();
    return std::nullopt;
}

}  // namespace pellix
