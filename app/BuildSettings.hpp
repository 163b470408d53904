#pragma once
#include <optional>
#include <string>

namespace pellix {

// The settings of the build that the support pages, the store links and the support mail name,
// read from the standard settings with our own values where a build sets none.
struct BuildSettings {
    static std::string supportAddress();   // "SupportEmail"
    static std::string webHost();          // "MakerWebHost": the maker's web site
    static std::string storeHost();        // "StoreHost", as the review page reads it
    static std::string storeIdentifier();  // "AppStoreIdentifier": the app's numeric store identifier
    static std::string bundleIdentifier(); // "CFBundleIdentifier"
    static std::string appVersion();       // "CFBundleShortVersionString"
    static std::string socialAccount();    // "SocialAccountName": the user name of the app's social account

    // "https://" + the web host + the path ("/support/", "/privacy/", "/terms-conditions/").
    static std::string webPage(const std::string& path);
    // The store's write-review page of the app; none when the build names no store identifier.
    static std::optional<std::string> writeReviewPage();
};

}  // namespace pellix
