/*
 * Reads the service endpoints from a JSON file and keeps one process-wide set of them under a
 * mutex. Loading alone changes nothing for the process: the result counts once it is passed to
 * configure.
 */
#include "platform/cloud/CloudOptions.hpp"

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/core/Files.hpp"

namespace pellix::cloud {
namespace {
std::mutex optionsMutex;
std::optional<CloudOptions> configured;
}  // namespace

core::Result<CloudOptions> CloudOptions::load(const std::filesystem::path& file) {
    const auto read = core::readJsonObject(file);
    if (!read) return core::Error{"options file: " + read.error()};
    const nlohmann::json& json = *read;
    CloudOptions o;
    // A missing key takes its default, but a key of the wrong type, null included, throws and
    // fails the whole load.
    try {
        o.databaseURL = json.value("databaseURL", "");
        o.remoteConfigURL = json.value("remoteConfigURL", "");
        o.analyticsFile = json.value("analyticsFile", "analytics.jsonl");
        o.contentServerURL = json.value("contentServerURL", "");
        o.allowedContentRoots = json.value("allowedContentRoots", std::vector<std::string>{});
    } catch (const nlohmann::json::exception& e) {
        return core::Error{"options file " + file.string() + ": " + e.what()};
    }
    return o;
}

void CloudApp::configure(CloudOptions options) {
    std::lock_guard lock(optionsMutex);
    configured = std::move(options);
}

// Hands out a copy, which a later configure leaves untouched; empty until the first configure.
std::optional<CloudOptions> CloudApp::options() {
    std::lock_guard lock(optionsMutex);
    return configured;
}

}  // namespace pellix::cloud
