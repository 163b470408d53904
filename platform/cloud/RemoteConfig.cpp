/*
 * Holds configuration values in three layers: defaults, fetched values waiting for activation, and
 * active values. A fetch runs on the service queue, downloads and validates a document, and leaves
 * it in the waiting layer, so readers see no change until activate moves it into use. Reads prefer
 * the active layer and fall back to the defaults. One mutex guards the layers and settings, and it
 * is released during the download.
 */
#include "platform/cloud/RemoteConfig.hpp"

#include <chrono>
#include <set>

#include "platform/cloud/CloudOptions.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/JsonNesting.hpp"
#include "platform/net/HttpClient.hpp"

namespace pellix::cloud {
namespace {
// Steady time does not jump when the system clock is set, so the fetch interval stays true.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

core::DispatchQueue& serviceQueue() { return core::DispatchQueue::named("pellix.remoteconfig"); }

// A document of key → scalar; `origin` names it in the error.
core::Result<RemoteConfigValues> parseValues(const std::string& text, const std::string& origin) {
    const auto parsed = core::parseJsonText(text);
    if (!parsed) return core::Error{origin + " is refused: " + parsed.error()};
    const auto& json = *parsed;
    if (!json.is_object()) return core::Error{origin + " is not a JSON object"};
    RemoteConfigValues values;
    for (const auto& [key, value] : json.items()) {
        // A null, array or nested object rejects the whole document, so a partly usable one is not
        // applied.
        if (!value.is_string() && !value.is_number() && !value.is_boolean())
            return core::Error{origin + ": the value of \"" + key + "\" is not a string, number or boolean"};
        values[key] = value;
    }
    return values;
}

enum class Kind { string, number, boolean };
// Integers and fractions are one kind, so a default of 1 accepts a fetched 1.5. Whatever is
// neither number nor boolean counts as a string.
Kind kindOf(const nlohmann::json& value) {
    if (value.is_number()) return Kind::number;
    return value.is_boolean() ? Kind::boolean : Kind::string;
}

// A fetched value must be of its default's kind: "yes" is no answer for an integer switch.
std::optional<std::string> kindMismatch(const RemoteConfigValues& fetched, const RemoteConfigValues& defaults) {
    for (const auto& [key, value] : fetched) {
        // A fetched key without a default has nothing to be compared with and passes.
        const auto known = defaults.find(key);
        if (known != defaults.end() && kindOf(known->second) != kindOf(value)) return key;
    }
    return std::nullopt;
}
}  // namespace

std::shared_ptr<RemoteConfig> RemoteConfig::defaultInstance() {
    static const std::shared_ptr<RemoteConfig> instance = create();
    return instance;
}

// The constructor is private, out of make_shared's reach. Instances must be owned by a shared_ptr
// because fetch calls shared_from_this.
std::shared_ptr<RemoteConfig> RemoteConfig::create() { return std::shared_ptr<RemoteConfig>(new RemoteConfig()); }

RemoteConfigSettings RemoteConfig::configSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void RemoteConfig::setConfigSettings(const RemoteConfigSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

// Replaces the whole set rather than merging. Values already fetched or active are not checked
// against the new defaults.
void RemoteConfig::setDefaults(RemoteConfigValues defaults) {
    std::lock_guard lock(mutex_);
    defaults_ = std::move(defaults);
}

core::Result<std::size_t> RemoteConfig::setDefaultsFromFile(const std::filesystem::path& file) {
    const auto text = core::readTextFile(file);
    if (!text) return core::Error{"cannot read the defaults file " + file.string()};
    auto values = parseValues(*text, "the defaults file " + file.string());
    if (!values) return core::Error{values.error()};
    // Counted before the values are moved away. On the error returns above, the earlier defaults
    // stay in place.
    const std::size_t count = values->size();
    setDefaults(std::move(values).value());
    return count;
}

void RemoteConfig::fetch(FetchHandler handler) { fetch(configSettings().minimumFetchInterval, std::move(handler)); }

void RemoteConfig::fetch(double expirationDuration, FetchHandler handler) {
    // The captured self keeps the instance alive until the queued work and its handler are done.
    serviceQueue().async([self = shared_from_this(), expirationDuration, handler = std::move(handler)] {
        const auto outcome = self->fetchNow(expirationDuration);
        if (handler)
            handler(outcome ? RemoteConfigFetchStatus::success : RemoteConfigFetchStatus::failure, outcome.error());
    });
}

core::Result<bool> RemoteConfig::fetchNow(double expirationDuration) {
    RemoteConfigSettings settings;
    {
        std::lock_guard lock(mutex_);
        // With a success at 100 s and now 130 s, a duration of 60 reuses it (30 < 60) while a
        // duration of 0 goes on to a request.
        if (lastSuccessfulFetch_ && steadySeconds() - *lastSuccessfulFetch_ < expirationDuration) return true;
        // Copied so that the request runs without the lock; otherwise configValue and the setters
        // would block for as long as the download takes.
        settings = settings_;
    }
    auto values = download(settings);
    if (!values) return core::Error{values.error()};
    std::lock_guard lock(mutex_);
    // Checked under the same lock that stores the result, so the defaults cannot change in
    // between. A failure leaves earlier fetched values and the success time untouched, so the next
    // fetch is not held back by it.
    if (const auto key = kindMismatch(*values, defaults_))
        return core::Error{"the fetched value of \"" + *key + "\" is not of its default's type"};
    fetched_ = std::move(values).value();
    lastSuccessfulFetch_ = steadySeconds();
    return true;
}

core::Result<RemoteConfigValues> RemoteConfig::download(const RemoteConfigSettings& settings) const {
    const auto options = CloudApp::options();
    if (!options || options->remoteConfigURL.empty()) return core::Error{"no remote configuration URL is set"};
    const std::string& url = options->remoteConfigURL;
    const auto response = net::HttpClient::get(url, settings.fetchTimeout);
    if (!response) return core::Error{response.error()};
    if (!response->isSuccess()) return core::Error{"HTTP status " + std::to_string(response->status)};
    return parseValues(response->body, "the fetched document");
}

bool RemoteConfig::activate() {
    std::lock_guard lock(mutex_);
    if (!fetched_) return false;
    const bool changed = *fetched_ != active_;
    // The active set is replaced whole: a key absent from the new document falls back to its
    // default.
    active_ = std::move(*fetched_);
    // Without this, a second activate would replace the active values with the moved-from map.
    fetched_.reset();
    return changed;
}

RemoteConfigValue RemoteConfig::configValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (const auto it = active_.find(key); it != active_.end()) return RemoteConfigValue(it->second);
    if (const auto it = defaults_.find(key); it != defaults_.end()) return RemoteConfigValue(it->second);
    return RemoteConfigValue();
}

std::vector<std::string> RemoteConfig::allKeys() const {
    std::lock_guard lock(mutex_);
    // The set both merges and sorts: defaults a, b and active b, c give a, b, c.
    std::set<std::string> keys;
    for (const auto& [key, value] : defaults_) keys.insert(key);
    for (const auto& [key, value] : active_) keys.insert(key);
    return {keys.begin(), keys.end()};
}

}  // namespace pellix::cloud
