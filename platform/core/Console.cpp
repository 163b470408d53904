/*
 * Prints lines to standard output or standard error by level and, while a capture is alive, keeps
 * a copy of each. One mutex guards the captured lines, the capture depth and the shown level, and
 * is held until a line and its newline are written.
 */
#include "platform/core/Console.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pellix::core {
namespace {
std::mutex consoleMutex;
// Captures may nest and share one list. Only the outermost clears it, so an inner capture also
// sees what was collected before it began.
int captureDepth = 0;
std::vector<std::string>& capturedLines() {
    static std::vector<std::string> lines;
    return lines;
}
// Call with consoleMutex held: the level is a plain variable, which setLogLevel changes through
// this reference.
LogLevel& shownLevel() {
    static LogLevel level = [] {
        const char* named = std::getenv("PELLIX_LOG");
        return named ? logLevelNamed(named).value_or(LogLevel::info) : LogLevel::info;
    }();
    return level;
}
}  // namespace

void log(std::string_view line) { log(LogLevel::debug, line); }

void log(LogLevel level, std::string_view line) {
    std::lock_guard lock(consoleMutex);
    if (captureDepth > 0) capturedLines().emplace_back(line);
    if (level < shownLevel()) return;
    std::FILE* out = level == LogLevel::info ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    // Flushed line by line, so that output and error lines keep their order where both streams
    // reach the same terminal.
    std::fflush(out);
}

LogLevel logLevel() {
    std::lock_guard lock(consoleMutex);
    return shownLevel();
}

void setLogLevel(LogLevel level) {
    std::lock_guard lock(consoleMutex);
    shownLevel() = level;
}

std::optional<LogLevel> logLevelNamed(std::string_view name) {
    if (name == "debug") return LogLevel::debug;
    if (name == "info") return LogLevel::info;
    if (name == "warning") return LogLevel::warning;
    if (name == "error") return LogLevel::error;
    return std::nullopt;
}

ConsoleCapture::ConsoleCapture() {
    std::lock_guard lock(consoleMutex);
    if (captureDepth++ == 0) capturedLines().clear();
}

ConsoleCapture::~ConsoleCapture() {
    std::lock_guard lock(consoleMutex);
    --captureDepth;
}

std::vector<std::string> ConsoleCapture::lines() const {
    std::lock_guard lock(consoleMutex);
    return capturedLines();
}

bool ConsoleCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

int ConsoleCapture::count(std::string_view fragment) const {
    // lines() takes the lock and returns a copy, so the search runs without holding up other
    // threads' logging.
    const auto all = lines();
    const auto holds = [&](const std::string& line) { return line.find(fragment) != std::string::npos; };
    return static_cast<int>(std::count_if(all.begin(), all.end(), holds));
}

}  // namespace pellix::core
