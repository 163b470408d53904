#pragma once
#include <optional>
#include <string>

namespace pellix {

// Times a step: start the session before it, print after it ("<label> :: <ms> milisec").
class SessionLog {
public:
    // When the step being timed started, in clock seconds.
    std::optional<double> session;

    SessionLog& startSession();
    // Prints the time since startSession and ends the session; without one nothing was timed and
    // nothing is printed.
    void printLog(const std::string& label);
    static void printTimeDiff(double start, const std::string& label);
};

}  // namespace pellix
