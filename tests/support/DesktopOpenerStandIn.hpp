#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pellix::test {

// A stand-in for one of the desktop's programs (xdg-open by default, or xdg-email), alone on the
// PATH for its scope: it notes the address it is asked to open (its last argument), prints on
// both its outputs as xdg-open does when no browser takes the address, and ends with the status
// given (0: opened; 3: nothing on this desktop opens it). One made to wait stays, once it has
// noted the address, until the test lets it go, as a browser or mail program may stay open.
class DesktopOpenerStandIn {
public:
    static constexpr const char* printed = "xdg-open: no method available for opening";
    enum class Ends { atOnce, whenLetGo };

    DesktopOpenerStandIn(const std::filesystem::path& folder, int status, Ends ends = Ends::atOnce,
                         const std::string& name = "xdg-open")
        : folder_(folder), program_(folder / name) {
        if (const char* path = std::getenv("PATH")) saved_ = path;
        std::filesystem::create_directories(folder_);
        std::ofstream script(program_);
        // Only shell builtins: the PATH holds nothing else.
        script << "#!/bin/sh\n"
               << "for a in \"$@\"; do last=$a; done\n"
               << "printf '%s\\n' \"$last\" >> '" << asked().string() << "'\n"
               << "echo \"" << printed << " '$last'\"\n"
               << "echo \"" << printed << " '$last'\" >&2\n";
        if (ends == Ends::whenLetGo) {
            // A line in the pipe lets one run go; the test holds the pipe open, so none is lost.
            std::error_code ec;
            std::filesystem::remove(gate(), ec);  // an earlier stand-in's, no pipe any more
            ::mkfifo(gate().c_str(), 0600);
            gate_ = ::open(gate().c_str(), O_RDWR | O_CLOEXEC);
            script << "exec 3<>'" << gate().string() << "'\nread line <&3\n";
        }
        script << "exit " << status << "\n";
        script.close();
        std::filesystem::permissions(program_, std::filesystem::perms(0755));
        ::setenv("PATH", folder_.c_str(), 1);
    }
    ~DesktopOpenerStandIn() {
        ::setenv("PATH", saved_.c_str(), 1);
        if (gate_ < 0) return;
        // Runs a failed test left waiting end too, rather than outlive it. The pipe forgets what
        // nobody read once it is closed: a run that starts later still (one a queue held behind
        // those) finds no pipe but an empty file of that name, and reads nothing at once.
        for (int i = 0; i < 8; ++i) letOneGo();
        std::error_code ec;
        std::filesystem::remove(gate(), ec);
        ::close(gate_);
    }
    DesktopOpenerStandIn(const DesktopOpenerStandIn&) = delete;
    DesktopOpenerStandIn& operator=(const DesktopOpenerStandIn&) = delete;

    const std::filesystem::path& program() const { return program_; }

    // The addresses it was asked to open, in order.
    std::vector<std::string> addresses() const {
        std::vector<std::string> lines;
        std::ifstream in(asked());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Lets one waiting run (or the next one) end with its status; false when it cannot be told.
    bool letOneGo() const { return gate_ >= 0 && ::write(gate_, "\n", 1) == 1; }

private:
    std::filesystem::path asked() const { return folder_ / (program_.filename().string() + "-asked"); }
    std::filesystem::path gate() const { return folder_ / (program_.filename().string() + "-gate"); }
    std::filesystem::path folder_, program_;
    std::string saved_;
    int gate_ = -1;
};

}  // namespace pellix::test
