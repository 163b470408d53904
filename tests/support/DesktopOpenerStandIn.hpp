#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pellix::test {

// A stand-in for the desktop's xdg-open, alone on the PATH for its scope: it notes each address
// it is asked to open, prints on both its outputs as xdg-open does when no browser takes the
// address, and ends with the status given (0: opened; 3: nothing on this desktop opens it).
class DesktopOpenerStandIn {
public:
    static constexpr const char* printed = "xdg-open: no method available for opening";

    DesktopOpenerStandIn(const std::filesystem::path& folder, int status) : folder_(folder) {
        if (const char* path = std::getenv("PATH")) saved_ = path;
        std::filesystem::create_directories(folder_);
        const auto script = folder_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$1\" >> '" << asked().string() << "'\n"
                              << "echo \"" << printed << " '$1'\"\n"
                              << "echo \"" << printed << " '$1'\" >&2\n"
                              << "exit " << status << "\n";
        std::filesystem::permissions(script, std::filesystem::perms(0755));
        ::setenv("PATH", folder_.c_str(), 1);
    }
    ~DesktopOpenerStandIn() { ::setenv("PATH", saved_.c_str(), 1); }
    DesktopOpenerStandIn(const DesktopOpenerStandIn&) = delete;
    DesktopOpenerStandIn& operator=(const DesktopOpenerStandIn&) = delete;

    // The addresses it was asked to open, in order.
    std::vector<std::string> addresses() const {
        std::vector<std::string> lines;
        std::ifstream in(asked());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path asked() const { return folder_ / "asked"; }
    std::filesystem::path folder_;
    std::string saved_;
};

}  // namespace pellix::test
