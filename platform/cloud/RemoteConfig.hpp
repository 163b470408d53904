#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cloud/RemoteConfigValue.hpp"
#include "platform/core/Result.hpp"

namespace pellix::cloud {

// Key → value (string, number or boolean).
using RemoteConfigValues = std::map<std::string, nlohmann::json>;

struct RemoteConfigSettings {
    double minimumFetchInterval = 12 * 3600;  // seconds during which a successful fetch is reused
    double fetchTimeout = 60;                  // seconds one request may take
};

enum class RemoteConfigFetchStatus { success, failure };

// The remote-configuration service: defaults shipped with the application, values fetched from the
// options' remoteConfigURL (http, https or file) and used only once activated.
// The fetched document is one JSON object of keys to strings, numbers or booleans; a key that has a
// default must keep the default's kind. Anything else fails the whole fetch.
class RemoteConfig : public std::enable_shared_from_this<RemoteConfig> {
public:
    // The completion runs on the service's own queue; the error is empty on success.
    using FetchHandler = std::function<void(RemoteConfigFetchStatus status, const std::string& error)>;

    static std::shared_ptr<RemoteConfig> defaultInstance();
    static std::shared_ptr<RemoteConfig> create();

    RemoteConfigSettings configSettings() const;
    void setConfigSettings(const RemoteConfigSettings& settings);

    void setDefaults(RemoteConfigValues defaults);
    // Reads a defaults file (a JSON object); answers how many defaults it holds.
    core::Result<std::size_t> setDefaultsFromFile(const std::filesystem::path& file);

    // A fetch within the interval of the last successful one answers success without a request.
    void fetch(FetchHandler handler);  // with the settings' minimum fetch interval
    void fetch(double expirationDuration, FetchHandler handler);

    // Makes the last fetched values the current ones; answers whether anything changed.
    bool activate();

    // The activated value, else the default, else an empty value.
    RemoteConfigValue configValue(const std::string& key) const;
    // Every key with a default or an activated value, in key order.
    std::vector<std::string> allKeys() const;

private:
    RemoteConfig() = default;
    core::Result<bool> fetchNow(double expirationDuration);
    core::Result<RemoteConfigValues> download(const RemoteConfigSettings& settings) const;

    mutable std::mutex mutex_;
    RemoteConfigSettings settings_;
    RemoteConfigValues defaults_;
    RemoteConfigValues active_;
    std::optional<RemoteConfigValues> fetched_;
    std::optional<double> lastSuccessfulFetch_;  // steady-clock seconds
};

}  // namespace pellix::cloud
