#pragma once
#include <string>

namespace pellix {

// What the support mail's picture tells about the app and the machine it runs on.
struct DeviceDetails {
    std::string displayName;        // the app's display name
    std::string appVersion;
    std::string deviceModel;        // the readable model name
    std::string systemVersion;      // the operating system's name and release
    std::string preferredLanguage;  // the first of the user's languages, as "en-GB"
    std::string localeIdentifier;   // the user's locale, as "en_GB"
    bool isRated = false;           // the store's review page has been opened
    std::string bundleIdentifier;
    std::string storeIdentifier;

    // The values of this app, machine and user now.
    static DeviceDetails current();
    // From the locale variables as the C library reads them ("LANGUAGE", "LC_ALL", "LC_MESSAGES",
    // "LANG"), without their encoding and modifier; "C" and "POSIX" are English.
    static std::string preferredLanguageFrom(const char* language, const char* all, const char* messages, const char* lang);
    static std::string localeIdentifierFrom(const char* all, const char* messages, const char* lang);
};

}  // namespace pellix
