#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"

namespace pellix::cloud {

// The hosted services' endpoints for one kind of build, read from an options file (JSON) in the
// bundle. No endpoint lives in code: an empty field means the built-in local default.
struct CloudOptions {
    std::string databaseURL;        // realtime database root: http(s)://host or file://folder; empty = bundled
    std::string remoteConfigURL;    // remote configuration document; empty = defaults only
    std::string analyticsFile;      // JSON-lines file name in the user's data folder
    std::string contentServerURL;   // base of the content server; empty = the generated local tree
    std::vector<std::string> allowedContentRoots;  // locations read from the database must start with one

    static core::Result<CloudOptions> load(const std::filesystem::path& file);
};

// The options the process was configured with (set once at start-up).
class CloudApp {
public:
    static void configure(CloudOptions options);
    static std::optional<CloudOptions> options();
};

}  // namespace pellix::cloud
