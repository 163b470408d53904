/*
 * Keeps the debug switch in one process-wide atomic flag, off at start; write does not look at it,
 * so callers test it first.
 */
#include "platform/support/CDDebugLog.hpp"

#include <atomic>
#include <string>

#include "platform/core/Console.hpp"

namespace pellix::support {

namespace {
std::atomic<bool> debugModeOn{false};
}

void CDDebugLog::setDebugModeOn(bool on) { debugModeOn = on; }

bool CDDebugLog::isDebugModeOn() { return debugModeOn; }

void CDDebugLog::write(std::string_view line) { core::log("CDDebugLog: " + std::string(line)); }

}  // namespace pellix::support
