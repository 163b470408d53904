/*
 * Gathers what describes the app and its device into one record, mostly by asking other services.
 * The work done here is in language and region, which come from the locale environment variables;
 * the two parsing functions take the values as arguments and do not read the environment
 * themselves, and current() feeds them.
 */
#include "app/DeviceDetails.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>

#include "app/AppStoreReview.hpp"
#include "app/BuildSettings.hpp"
#include "foundation/AppInfo.hpp"
#include "platform/core/SystemDescription.hpp"
#include "platform/core/UserDefaults.hpp"

namespace pellix {

namespace device_details {

// "en_GB.UTF-8@euro" → "en_GB"; "C" and "POSIX" (no language at all) → "en".
std::string bareLocale(std::string value) {
    if (const auto cut = value.find_first_of(".@"); cut != std::string::npos) value.resize(cut);
    if (value == "C" || value == "POSIX") return "en";
    return value;
}

// Null and empty both count as unset, so the order of the arguments is the order of precedence.
std::string firstSet(std::initializer_list<const char*> values) {
    for (const char* v : values)
        if (v && *v) return v;
    return {};
}

}  // namespace device_details

// With LANG "en_US.UTF-8" alone the result is "en-US". If LANGUAGE is "de:fr" as well, its first
// entry wins and the result is "de". With nothing set it is "en".
std::string DeviceDetails::preferredLanguageFrom(const char* language, const char* all, const char* messages,
                                                       const char* lang) {
    std::string first = device_details::firstSet({all, messages, lang});
    // The language list counts only while a locale other than "C" is chosen, as the C library reads it.
    if (language && *language && !first.empty() && device_details::bareLocale(first) != "en") {
        const std::string list = language;
        first = list.substr(0, list.find(':'));
    }
    std::string bare = device_details::bareLocale(first);
    if (bare.empty()) return "en";
    for (char& c : bare)
        if (c == '_') c = '-';
    return bare;
}

std::string DeviceDetails::countryFrom(const char* all, const char* messages, const char* lang) {
    // "language_REGION": a region is two letters or, for a part of the world, three digits ("es_419").
    const std::string bare = device_details::bareLocale(device_details::firstSet({all, messages, lang}));
    const auto underscore = bare.find('_');
    // Nothing but a language, as in the "en" that "C" turns into, names no region.
    if (underscore == std::string::npos) return {};
    std::string region = bare.substr(underscore + 1);
    // Setting bit 0x20 turns an ASCII capital into its small letter, 'G' (0x47) into 'g' (0x67),
    // so one range test covers both cases.
    const auto letters = std::all_of(region.begin(), region.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
    const auto digits = std::all_of(region.begin(), region.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The sizes must be checked as well, since all_of is true for an empty string. "zh_Hant_TW"
    // leaves "Hant_TW", which fits neither form and gives no country.
    if (!(region.size() == 2 && letters) && !(region.size() == 3 && digits)) return {};
    for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return region;
}

DeviceDetails DeviceDetails::current() {
    DeviceDetails spec;
    spec.displayName = AppInfo::stringValueForKey(2);
    spec.appVersion = BuildSettings::appVersion();
    spec.deviceModel = core::SystemDescription::machineModel();
    spec.systemVersion = core::SystemDescription::systemName();
    // getenv returns null for a variable that is not set, which both parsers accept.
    spec.preferredLanguage = preferredLanguageFrom(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                                   std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    spec.country = countryFrom(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    spec.isRated = core::UserDefaults::standard().boolForKey(Rateus::isRatedKey);
    spec.bundleIdentifier = BuildSettings::bundleIdentifier();
    spec.storeIdentifier = BuildSettings::storeIdentifier();
    return spec;
}

}  // namespace pellix
