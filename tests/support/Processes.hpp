#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"

namespace pellix::test {

// The id of a process that has ended (and been reaped): one that names no running process.
inline pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// How many threads this process runs now.
inline int threadsRunning() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
    return -1;
}

// Lets this process map at most `extra` bytes more than it has mapped now (as a tight `ulimit -v`
// does): memory it freed and kept is reused, any new mapping beyond is refused.
inline bool limitAddressSpaceTo(long long extra) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) {
            const rlim_t bytes = static_cast<rlim_t>(std::stoll(line.substr(7)) * 1024 + extra);
            const rlimit limit{bytes, bytes};
            return ::setrlimit(RLIMIT_AS, &limit) == 0;
        }
    return false;
}

// Starts the program with the arguments (its path first) in an environment of only the given
// variables and this process's PATH, its standard output and error written to the files; the
// process's id, or why it did not start.
inline core::Result<pid_t> startProgram(std::vector<std::string> arguments, std::vector<std::string> environment,
                                        const std::filesystem::path& output, const std::filesystem::path& errors) {
    if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    std::vector<char*> argv, envp;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return core::Error{std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned)};
    return pid;
}

}  // namespace pellix::test
