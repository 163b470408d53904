#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "platform/core/Result.hpp"

namespace pellix::cloud {

using AnalyticsValue = std::variant<std::string, std::int64_t, double>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

// The analytics client: every event becomes one JSON line {"ts", "name", "params"} appended to the
// analytics file of the configured options (CloudApp) in the user's data folder. Safe from any thread,
// and no caller waits for a lock another process holds on the file: the events are then appended,
// in order, on a queue of their own once the lock goes.
class Analytics {
public:
    // The serial queue that appends the events that found the file locked by another process.
    static constexpr const char* queueLabel = "pellix.cloud.analytics";

    // An event without parameters: its line has no "params" member.
    static void logEvent(const std::string& name);
    static void logEvent(const std::string& name, const AnalyticsParameters& parameters);

    // The file events go to: the options' analyticsFile (a plain file name) in the data folder.
    static core::Result<std::filesystem::path> eventFile();

    // As the process ends, which does not wait for another process's lock: the events still
    // waiting for it are not written, and a warning on the console says how many and why.
    static void processEnds();
};

}  // namespace pellix::cloud
