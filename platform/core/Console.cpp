#include "platform/core/Console.hpp"

#include <cstdio>
#include <mutex>

namespace pellix::core {
namespace {
std::mutex consoleMutex;
int captureDepth = 0;
std::vector<std::string>& capturedLines() {
    static std::vector<std::string> lines;
    return lines;
}
}  // namespace

void log(std::string_view line) {
    std::lock_guard lock(consoleMutex);
    if (captureDepth > 0) capturedLines().emplace_back(line);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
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

bool ConsoleCapture::contains(std::string_view fragment) const {
    for (const auto& line : lines())
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace pellix::core
