#pragma once
#include <sys/types.h>

#include <optional>
#include <string_view>

namespace pellix::core {

// The process a name's decimal digits stand for ("pellix-<pid>", "<file>.<pid>-<n>.partial");
// none for anything else.
std::optional<pid_t> processIdFrom(std::string_view digits);
// Whether no process of that id runs any more; another user's that runs counts as running.
bool processHasEnded(pid_t pid);

}  // namespace pellix::core
