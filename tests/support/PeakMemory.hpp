#pragma once
#include <fstream>
#include <functional>
#include <string>

namespace pellix::test {

// This process's peak memory so far, in kilobytes: that of its own program, not (as the peak
// getrusage gives) the larger one of the process it was started from.
inline long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return 0;
}

// How far this process's peak memory rises while `work` runs, in megabytes.
inline double peakMemoryRiseMb(const std::function<void()>& work) {
    const long before = peakMemoryKb();
    work();
    return double(peakMemoryKb() - before) / 1024;
}

}  // namespace pellix::test
