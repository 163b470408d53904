#pragma once
// A benchmark's own user folders: projects, pictures and user defaults go to an empty folder under
// the temporary directory, removed when the benchmark ends.
#include <filesystem>
#include <string>

#include "platform/core/Paths.hpp"

namespace pellix::bench {

class ScratchRoot {
public:
    explicit ScratchRoot(const std::string& name) : folder_(std::filesystem::temp_directory_path() / name) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        core::Paths::overrideRoot(folder_);
    }
    ~ScratchRoot() { std::filesystem::remove_all(folder_); }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;

private:
    std::filesystem::path folder_;
};

}  // namespace pellix::bench
