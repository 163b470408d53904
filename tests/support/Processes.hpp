#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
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

// The environment of a user of the program whose folders (home, data, configuration, caches and the
// runtime folder where apps meet) are all under `user`, made the user's own, and this process's
// display: a program started in it shares nothing with the user's other apps, nor with another
// test's program.
inline std::vector<std::string> ownFoldersEnvironment(const std::filesystem::path& user) {
    const std::filesystem::path runtime = user / "run";
    std::error_code ec;
    std::filesystem::create_directories(runtime, ec);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    std::vector<std::string> environment = {"HOME=" + user.string(), "XDG_DATA_HOME=" + (user / "data").string(),
                                            "XDG_CONFIG_HOME=" + (user / "config").string(),
                                            "XDG_CACHE_HOME=" + (user / "cache").string(),
                                            "XDG_RUNTIME_DIR=" + runtime.string()};
    if (const char* shown = std::getenv("DISPLAY")) environment.push_back(std::string("DISPLAY=") + shown);
    return environment;
}

// Starts the program with the arguments (its path first) in an environment of only the given
// variables and this process's PATH, its standard output and error written to the files, and, when
// given, at most that many bytes of address space (as `ulimit -v` or `prlimit --as` give it); the
// process's id, or why it did not start.
inline core::Result<pid_t> startProgram(std::vector<std::string> arguments, std::vector<std::string> environment,
                                        const std::filesystem::path& output, const std::filesystem::path& errors,
                                        std::optional<rlim_t> addressSpace = std::nullopt) {
    if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    std::vector<char*> argv, envp;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The child writes why it could not start into the pipe, which its start closes unwritten.
    int failure[2] = {-1, -1};
    if (out < 0 || err < 0 || ::pipe2(failure, O_CLOEXEC) != 0) {
        const std::string reason = std::strerror(errno);
        for (const int fd : {out, err}) if (fd >= 0) ::close(fd);
        return core::Error{"cannot start " + arguments.front() + ": " + reason};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls safe between a fork and an exec.
        const rlimit limit{addressSpace.value_or(RLIM_INFINITY), addressSpace.value_or(RLIM_INFINITY)};
        const bool ready = (!addressSpace || ::setrlimit(RLIMIT_AS, &limit) == 0) && ::dup2(out, 1) == 1 &&
                           ::dup2(err, 2) == 2;
        if (ready) ::execve(argv[0], argv.data(), envp.data());
        const int reason = errno;
        (void)!::write(failure[1], &reason, sizeof reason);
        ::_exit(127);
    }
    const int forkError = errno;
    for (const int fd : {out, err, failure[1]}) ::close(fd);
    int reason = pid < 0 ? forkError : 0;
    if (pid > 0 && ::read(failure[0], &reason, sizeof reason) == sizeof reason) ::waitpid(pid, nullptr, 0);
    ::close(failure[0]);
    if (reason != 0) return core::Error{"cannot start " + arguments.front() + ": " + std::strerror(reason)};
    return pid;
}

}  // namespace pellix::test
