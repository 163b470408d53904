#pragma once
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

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

}  // namespace pellix::test
