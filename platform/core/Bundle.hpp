#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellix::core {

// The application's bundled resources: the source tree's resources/ folder and the one the build
// generates (content, lookup tables, brush pictures). $PELLIX_RESOURCES comes first when set.
class Bundle {
public:
    // The first existing file of that relative name, searching the folders in order.
    static std::optional<std::filesystem::path> path(const std::string& relativeName);
    static std::vector<std::filesystem::path> searchFolders();
};

}  // namespace pellix::core
