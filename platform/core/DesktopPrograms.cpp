/*
 * Finds an executable on PATH and starts a program with its input and output tied to /dev/null,
 * without waiting for it to end. The start takes a path and does no search of its own.
 */
#include "platform/core/DesktopPrograms.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace pellix::core {
namespace fs = std::filesystem;

std::optional<fs::path> desktopProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // Skips empty and relative entries, so the result doesn't depend on the current directory.
        if (!fs::path(folder).is_absolute()) continue;
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

Result<pid_t> startDetached(const fs::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Taken only once `texts` is complete: adding to it later could move the strings and leave
    // these pointers dangling.
    for (auto& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t detached;
    ::posix_spawn_file_actions_init(&detached);
    ::posix_spawn_file_actions_addopen(&detached, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&detached, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&detached, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int failed = ::posix_spawn(&child, program.c_str(), &detached, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&detached);
    // posix_spawn returns its error number instead of setting errno, so the message is made from
    // `failed`.
    if (failed != 0) return Error{"cannot start " + program.string() + ": " + std::strerror(failed)};
    return child;
}

}  // namespace pellix::core
