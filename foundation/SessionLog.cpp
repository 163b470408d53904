/*
 * Takes a clock reading when a step starts and logs the milliseconds gone by when it ends, holding
 * the start in an optional that printLog empties.
 */
#include "foundation/SessionLog.hpp"

#include <cstdio>

#include "platform/core/Clock.hpp"
#include "platform/core/Console.hpp"

namespace pellix {

SessionLog& SessionLog::startSession() {
    session = core::Clock::current().now();
    return *this;
}

void SessionLog::printLog(const std::string& label) {
    if (session) printTimeDiff(*session, label);
    session.reset();
}

void SessionLog::printTimeDiff(double start, const std::string& label) {
    char elapsed[64];
    // Seconds become milliseconds here: 0.25 prints as 250.000.
    std::snprintf(elapsed, sizeof elapsed, "%.3f", (core::Clock::current().now() - start) * 1000);
    core::log(label + " :: " + elapsed + " milisec");
}

}  // namespace pellix
