/*
 * Supplies build-dependent names and addresses by looking up a key in the standard settings and
 * falling back to a built-in value; the page builders join these into URLs.
 */
#include "app/BuildSettings.hpp"

#include "platform/core/UserDefaults.hpp"

namespace pellix {

namespace build_settings {
// The settings are read at every call, so a changed value is seen at once. The fallback stands in
// only for a key with no value: a string that is stored but empty is returned as it is.
std::string setting(const char* key, const char* fallback) {
    return core::UserDefaults::standard().stringForKey(key).value_or(fallback);
}
}  // namespace build_settings

std::string BuildSettings::supportAddress() { return build_settings::setting("SupportEmail", "support@pellix.app"); }
std::string BuildSettings::webHost() { return build_settings::setting("MakerWebHost", "pellix.app"); }
std::string BuildSettings::storeHost() { return build_settings::setting("StoreHost", "itunes.apple.com"); }
std::string BuildSettings::storeIdentifier() { return build_settings::setting("AppStoreIdentifier", ""); }
std::string BuildSettings::bundleIdentifier() { return build_settings::setting("CFBundleIdentifier", "app.pellix.Pellix"); }
std::string BuildSettings::appVersion() { return build_settings::setting("CFBundleShortVersionString", "1.0"); }

std::string BuildSettings::socialAccount() { return build_settings::setting("SocialAccountName", "pellix.app"); }

// The path is appended as given and must bring its own leading slash.
std::string BuildSettings::webPage(const std::string& path) { return "https://" + webHost() + path; }

std::optional<std::string> BuildSettings::writeReviewPage() {
    const std::string identifier = storeIdentifier();
    if (identifier.empty()) return std::nullopt;
    return "https://" + storeHost() + "/app/" + identifier + "?action=write-review";
}

}  // namespace pellix
