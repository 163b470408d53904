#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"

namespace pellix::core {

// The desktop's own programs the app hands work to (xdg-open, xdg-email).

// The named program in an absolute folder of PATH. A relative entry (an empty one is the current
// folder) is passed over: it would run whatever the current folder holds.
std::optional<std::filesystem::path> desktopProgram(const std::string& name);

// Starts the program with the arguments, each one argument of its own (no shell reads them), with
// nothing of the terminal: its input is empty and what it prints goes nowhere, since what it did is
// told by its status. The caller waits for it.
Result<pid_t> startDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace pellix::core
