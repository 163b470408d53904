#pragma once
#include <string_view>

namespace pellix::core {

// Impossible states end the program: the message goes to standard error, then abort.
[[noreturn]] void fatal(std::string_view message);

}  // namespace pellix::core
