/*
 * Finds or starts an X server and points $DISPLAY at it, so that SDL and Xlib connect there. The
 * constructor forks Xvfb, waits on a pipe for the display number and only then changes the
 * environment; on failure it leaves a reason instead. In server_, -1 means none was started, a
 * positive value is the running child, and 0 means it has been ended, in which case the destructor
 * still restores $DISPLAY.
 */
#include "tests/platform/host/VirtualDisplay.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace pellix::host::test {

VirtualDisplay::VirtualDisplay(Server server) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display && server == Server::anyDisplay) {
        available_ = true;
        return;
    }
    if (display) displayBefore_ = display;
    const std::string lacking = server == Server::ownServer ? "no X server of its own: " : "no DISPLAY, and ";
    int fds[2];
    if (pipe(fds) != 0) {
        reason_ = lacking + "no pipe to start Xvfb";
        return;
    }
    server_ = fork();
    if (server_ == 0) {
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must be closed, or the read below would not see the end
    // of the pipe when Xvfb exits without writing a number.
    close(fds[1]);
    if (server_ < 0) {
        close(fds[0]);
        reason_ = lacking + "Xvfb could not be started";
        return;
    }
    // Xvfb writes the display number it took, then a newline.
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        reason_ = lacking + "Xvfb (Debian package xvfb) did not start";
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        server_ = -1;
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    available_ = true;
}

VirtualDisplay::~VirtualDisplay() {
    if (!available_ || server_ == -1) return;
    if (displayBefore_) setenv("DISPLAY", displayBefore_->c_str(), 1);
    else unsetenv("DISPLAY");
    endServer();
}

bool VirtualDisplay::endServer() {
    if (server_ <= 0) return false;
    kill(server_, SIGTERM);
    // Waiting reaps the child, so no zombie is left and the server is gone on return.
    waitpid(server_, nullptr, 0);
    server_ = 0;
    return true;
}

}  // namespace pellix::host::test
