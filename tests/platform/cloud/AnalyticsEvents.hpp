#pragma once
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cloud/Analytics.hpp"

namespace pellix::test {

// Every event line the analytics client has written to its file so far, parsed.
inline std::vector<nlohmann::json> recordedEvents() {
    std::vector<nlohmann::json> events;
    const auto file = cloud::Analytics::eventFile();
    if (!file) return events;
    std::ifstream in(*file);
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

}  // namespace pellix::test
