/*
 * Sets up the remote configuration service, fetches new values and answers questions from the
 * current ones. enableWithDevMode has to come before refreshConfig for its defaults and settings
 * to apply to that fetch. The values live in the service object, and this class adds just the
 * expiration it hands to each fetch, so tagEvent and shouldShowFullScreenAdNo read what the
 * service holds at the time of the call.
 */
#include "services/RemoteConfigManager.hpp"

#include <cmath>

#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "services/AnalyticsText.hpp"
#include "services/EventTracker.hpp"

namespace pellix {
namespace {
constexpr const char* kDefaultsFile = "RemoteConfigDefaults.json";
}  // namespace

RemoteConfigManager& RemoteConfigManager::sharedInstance() {
    static RemoteConfigManager instance(cloud::RemoteConfig::defaultInstance());
    return instance;
}

RemoteConfigManager::RemoteConfigManager(std::shared_ptr<cloud::RemoteConfig> remoteConfig)
    : remoteConfig_(std::move(remoteConfig)) {}

// A defaults file that is missing or fails to load is logged and the setup goes on. The settings
// are read back and just the interval is changed, so the other values, including those set for
// developer mode, are kept.
void RemoteConfigManager::enableWithDevMode(bool devMode) {
    if (devMode) remoteConfig_->setConfigSettings(cloud::RemoteConfigSettings{});
    const auto file = core::Bundle::path(kDefaultsFile);
    const auto loaded = file ? remoteConfig_->setDefaultsFromFile(*file)
                             : core::Result<std::size_t>(core::Error{std::string("the bundle has no ") + kDefaultsFile});
    if (!loaded) core::log("RemoteConfigManager:: no defaults: " + loaded.error());
    expirationDuration_ = 0;
    auto settings = remoteConfig_->configSettings();
    settings.minimumFetchInterval = 0;
    remoteConfig_->setConfigSettings(settings);
}

void RemoteConfigManager::refreshConfig(std::function<void(bool success)> completion) {
    // The callback holds the service object and not this manager, so an answer that comes after
    // the manager is gone can still be activated.
    remoteConfig_->fetch(expirationDuration_, [remoteConfig = remoteConfig_, completion = std::move(completion)](
                                                  cloud::RemoteConfigFetchStatus status, const std::string& error) {
        const bool success = status == cloud::RemoteConfigFetchStatus::success;
        // Activated before the completion, so whatever it reads is already the new configuration.
        if (success) remoteConfig->activate();
        else core::log("RemoteConfigManager:: fetch failed, keeping the current values: " + error);
        if (completion) completion(success);
    });
}

void RemoteConfigManager::tagEvent() const {
    EventAttributes attributes;
    // Should two names become equal once clipped, the later key's value replaces the earlier one.
    for (const auto& key : remoteConfig_->allKeys())
        attributes[clippedForAnalytics("RC_" + key)] = remoteConfig_->configValue(key).stringValue();
    EventTracker::tagEvent("Remote config", attributes);
}

// A value of 1.9 is cut to 1 and answers true; 0.9 becomes 0 and 2 stays 2, so both answer false.
// The default branch returns before the null key could be looked up.
bool RemoteConfigManager::shouldShowFullScreenAdNo(FullScreenAdPlacement placement) const {
    const char* key = nullptr;
    switch (placement) {
        case FullScreenAdPlacement::launch: key = "sorvane_ad_fullscreen_launch"; break;
        case FullScreenAdPlacement::createNew: key = "sorvane_ad_fullscreen_createnew"; break;
        default: return false;
    }
    // The integer part, compared without converting: a huge or NaN value must simply not be 1.
    return std::trunc(remoteConfig_->configValue(key).numberValue()) == 1.0;
}

}  // namespace pellix
