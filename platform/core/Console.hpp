#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::core {

// One line on standard output, whole even when threads print at once.
void log(std::string_view line);

// Collects every console line while alive, for tests that check what was said.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
};

}  // namespace pellix::core
