#pragma once
#include <string_view>

namespace pellix::core {

// Impossible states end the program: the message goes to standard error, then abort.
[[noreturn]] void fatal(std::string_view message);

// A fault of the installation rather than of the program (a bundled file that cannot be read)
// ends it with a clear error and exit status 1, not a signal: the message goes to standard error
// and the process ends at once, as nothing can go on without the file.
[[noreturn]] void exitWithError(std::string_view message);

}  // namespace pellix::core
