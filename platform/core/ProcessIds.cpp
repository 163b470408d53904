/*
 * Reads process ids from digits and asks the system whether a process still exists.
 */
#include "platform/core/ProcessIds.hpp"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace pellix::core {

std::optional<pid_t> processIdFrom(std::string_view digits) {
    // Nine digits reach 999999999 at most, which fits a 32-bit pid_t.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long pid = std::stol(std::string(digits));
    return pid > 0 ? std::optional<pid_t>(static_cast<pid_t>(pid)) : std::nullopt;
}

// Signal 0 only checks; failing with EPERM means the process exists.
bool processHasEnded(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace pellix::core
