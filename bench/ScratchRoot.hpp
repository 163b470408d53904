#pragma once
// A benchmark's own user folders: projects, pictures and user defaults go to an empty folder under
// the temporary directory, removed when the benchmark ends.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/Paths.hpp"

namespace pellix::bench {

// A path under the temporary directory that is this process's own, so that two runs side by side
// never write or remove each other's files.
inline std::filesystem::path scratchPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

class ScratchRoot {
public:
    explicit ScratchRoot(const std::string& name) : folder_(scratchPath(name)) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        core::Paths::overrideRoot(folder_);
    }
    ~ScratchRoot() { std::filesystem::remove_all(folder_); }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace pellix::bench
