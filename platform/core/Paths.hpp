#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/core/Result.hpp"

namespace pellix::core {

// Where the user's files live: Documents, Caches and settings under the XDG folders,
// the photo library under the pictures folder. Tests point them at a temporary root.
class Paths {
public:
    static std::filesystem::path home();        // $HOME, or the system temp folder without one
    static std::filesystem::path documents();   // $XDG_DATA_HOME/pellix
    static std::filesystem::path caches();      // $XDG_CACHE_HOME/pellix
    static std::filesystem::path config();      // $XDG_CONFIG_HOME/pellix
    static std::filesystem::path pictures();    // $XDG_PICTURES_DIR/Pellix or ~/Pictures/Pellix
    // A per-process folder under the system temp that only this user may enter (0700).
    static Result<std::filesystem::path> temporary();

    // This process's temporary folder with all it holds, as the process ends.
    static void removeTemporary();
    // The temporary folders ("pellix-<pid>") of this user's processes that no longer run, left in
    // the folder (the system temp when none is given) by a process that did not end normally.
    static void removeStaleTemporaries();
    static void removeStaleTemporaries(const std::filesystem::path& folder);

    // Puts every folder above under the given root (null restores the defaults).
    static void overrideRoot(const std::optional<std::filesystem::path>& root);
};

// Free bytes on the file system holding the path (or its nearest existing parent).
std::optional<std::uint64_t> freeDiskSpace(const std::filesystem::path& path);

}  // namespace pellix::core
