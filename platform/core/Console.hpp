#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::core {

// How much a line matters. Diagnostics are for developers and stay quiet unless asked for;
// a program's own results go to standard output, everything else to standard error.
enum class LogLevel { debug, info, warning, error };

// A diagnostic line (debug level), whole even when threads print at once.
void log(std::string_view line);
// A line at the given level: info on standard output, the others on standard error, each printed
// only at or above the console's level.
void log(LogLevel level, std::string_view line);

// The console's level: info unless the environment's PELLIX_LOG names another
// ("debug", "info", "warning", "error").
LogLevel logLevel();
void setLogLevel(LogLevel level);
std::optional<LogLevel> logLevelNamed(std::string_view name);

// Collects every console line while alive, whatever its level, for tests that check what was said.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    // How many lines hold the fragment.
    int count(std::string_view fragment) const;
};

}  // namespace pellix::core
