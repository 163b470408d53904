/*
 * Chooses the cloud options file for this build and configures the cloud layer from it. The build
 * settings come from the bundle on first need and are cached behind a mutex; the receipt name and
 * simulator flag in them pick the test or the store options. Settings put in by hand affect later
 * calls only, so they must be set before the cloud layer is configured.
 */
#include "services/AnalyticConfig.hpp"

#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/cloud/CloudOptions.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Files.hpp"

namespace pellix {
namespace {
constexpr const char* kBuildSettingsFile = "AnalyticsBuild.json";
constexpr const char* kTestReceiptName = "sandboxReceipt";

// Guards cachedSettings, which stays empty until the first read or an explicit set.
std::mutex settingsMutex;
std::optional<AnalyticBuildSettings> cachedSettings;

core::Result<AnalyticBuildSettings> readBuildSettings() {
    const auto file = core::Bundle::path(kBuildSettingsFile);
    if (!file) return core::Error{std::string("the bundle has no ") + kBuildSettingsFile};
    return AnalyticBuildSettings::load(*file);
}

// The defaults returned on failure are cached by the caller like loaded settings, so the message
// is not repeated on each query.
AnalyticBuildSettings loadFromBundle() {
    auto settings = readBuildSettings();
    if (settings) return std::move(settings).value();
    core::log("AnalyticConfig:: " + settings.error() + ", treating this as a store build");
    return {};
}

core::Result<cloud::CloudOptions> loadOptions() {
    const std::string name = AnalyticConfig::optionsFileName();
    const auto file = core::Bundle::path(name);
    if (!file) return core::Error{"the options file \"" + name + "\" is not in the bundle"};
    return cloud::CloudOptions::load(*file);
}

// The last path component of a URL or path, trailing slashes aside.
std::string lastPathComponent(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    // "a/b/" has been trimmed to "a/b" here, so the slash at 1 gives "b"; text without a slash is
    // returned whole.
    const auto slash = address.rfind('/');
    return slash == std::string::npos ? address : address.substr(slash + 1);
}
}  // namespace

core::Result<AnalyticBuildSettings> AnalyticBuildSettings::load(const std::filesystem::path& file) {
    const auto read = core::readJsonObject(file);
    if (!read) return core::Error{read.error()};
    const nlohmann::json& json = *read;
    // A fallback applies only when the key is absent. A value of the wrong type, such as text for
    // simulatorBuild, throws and becomes an error naming the file.
    try {
        AnalyticBuildSettings settings;
        settings.storeReceiptURL = json.value("storeReceiptURL", "");
        settings.simulatorBuild = json.value("simulatorBuild", false);
        settings.testOptionsFile = json.value("testOptionsFile", "");
        settings.storeOptionsFile = json.value("storeOptionsFile", "");
        return settings;
    } catch (const nlohmann::json::exception& e) {
        return core::Error{file.string() + ": " + e.what()};
    }
}

AnalyticBuildSettings AnalyticConfig::buildSettings() {
    // Held across the load, so two first callers cannot both read the file. The result is a copy,
    // usable after the lock is released.
    std::lock_guard lock(settingsMutex);
    if (!cachedSettings) cachedSettings = loadFromBundle();
    return *cachedSettings;
}

// Called before the first read, this keeps the bundle's file from being read at all.
void AnalyticConfig::setBuildSettings(AnalyticBuildSettings settings) {
    std::lock_guard lock(settingsMutex);
    cachedSettings = std::move(settings);
}

bool AnalyticConfig::isTestFlightMode() {
    return lastPathComponent(buildSettings().storeReceiptURL) == kTestReceiptName;
}

bool AnalyticConfig::isSimulatorMode() { return buildSettings().simulatorBuild; }

std::string AnalyticConfig::optionsFileName() {
    const auto settings = buildSettings();
    // Either sign of a test build is enough; both must be missing for the store file to be chosen.
    return isTestFlightMode() || isSimulatorMode() ? settings.testOptionsFile : settings.storeOptionsFile;
}

void AnalyticConfig::configFirebase() {
    if (auto options = loadOptions()) cloud::CloudApp::configure(std::move(options).value());
    else core::log("AnalyticConfig:: " + options.error() + "; analytics and the database keep their defaults");
    // Reached whether or not the options loaded, and after configure, so the options are in place
    // before the database is asked for here.
    cloud::Database::database().setPersistenceEnabled(true);
}

}  // namespace pellix
