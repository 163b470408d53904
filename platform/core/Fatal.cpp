/*
 * Ends the process, by signal or by status, after one flushed line.
 */
#include "platform/core/Fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace pellix::core {

void fatal(std::string_view message) {
    // The precision bounds the read, as a string_view need not end in a null.
    std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

void exitWithError(std::string_view message) {
    std::fprintf(stderr, "Error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    // Runs no static destructors or atexit handlers.
    std::_Exit(1);
}

}  // namespace pellix::core
