/*
 * Resolves a relative resource name by trying a short list of folders in order. The list is built
 * anew for each lookup, so a changed PELLIX_RESOURCES counts from the next one.
 */
#include "platform/core/Bundle.hpp"

#include <cstdlib>

namespace pellix::core {
namespace fs = std::filesystem;

std::vector<fs::path> Bundle::searchFolders() {
    std::vector<fs::path> folders;
    if (const char* env = std::getenv("PELLIX_RESOURCES"); env && *env) folders.emplace_back(env);
    folders.emplace_back(PELLIX_BUILD_RESOURCES);
    folders.emplace_back(PELLIX_SOURCE_RESOURCES);
    return folders;
}

std::optional<fs::path> Bundle::path(const std::string& relativeName) {
    const fs::path relative(relativeName);
    if (relative.is_absolute() || relativeName.find("..") != std::string::npos) return std::nullopt;
    std::error_code ec;
    for (const auto& folder : searchFolders()) {
        const fs::path candidate = folder / relative;
        // With `ec` given, a folder that can't be examined counts as a miss instead of throwing.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

}  // namespace pellix::core
