#include "platform/cloud/CloudOptions.hpp"

#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

namespace pellix::cloud {
namespace {
std::mutex optionsMutex;
std::optional<CloudOptions> configured;
}  // namespace

core::Result<CloudOptions> CloudOptions::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return core::Error{"cannot read options file " + file.string()};
    std::stringstream text;
    text << in.rdbuf();
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) return core::Error{"options file " + file.string() + " is not a JSON object"};
    CloudOptions o;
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

std::optional<CloudOptions> CloudApp::options() {
    std::lock_guard lock(optionsMutex);
    return configured;
}

}  // namespace pellix::cloud
