#pragma once
#include <string>

namespace pellix {

// What the support mail's picture tells about the app and the machine it runs on.
struct DeviceDetails {
    std::string displayName;        // the app's display name
    std::string appVersion;
    std::string deviceModel;        // the machine as its maker names it, as "LENOVO ThinkPad X1 Carbon"
    std::string systemVersion;      // the operating system's name and release, as "Debian GNU/Linux 12 (bookworm)"
    std::string preferredLanguage;  // the first of the user's languages, as "en-GB"
    std::string country;            // the region of the user's locale, as "GB"; empty when it names none
    bool isRated = false;           // the store's review page has been opened
    std::string bundleIdentifier;
    std::string storeIdentifier;

    // The values of this app, machine and user now.
    static DeviceDetails current();
    // From the locale variables as the C library reads them ("LANGUAGE", "LC_ALL", "LC_MESSAGES",
    // "LANG"), without their encoding and modifier; "C" and "POSIX" are English, of no region.
    static std::string preferredLanguageFrom(const char* language, const char* all, const char* messages, const char* lang);
    static std::string countryFrom(const char* all, const char* messages, const char* lang);
};

}  // namespace pellix
