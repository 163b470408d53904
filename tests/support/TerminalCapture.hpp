#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

namespace pellix::test {

// Keeps what the process writes to its standard output and error from the terminal while alive,
// and what the programs it starts meanwhile write there too, since they inherit both.
class TerminalCapture {
public:
    TerminalCapture() : file_(std::tmpfile()) {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(STDOUT_FILENO);
        savedError_ = ::dup(STDERR_FILENO);
        if (file_) {
            ::dup2(::fileno(file_), STDOUT_FILENO);
            ::dup2(::fileno(file_), STDERR_FILENO);
        }
    }
    ~TerminalCapture() {
        release();
        if (file_) std::fclose(file_);
    }
    TerminalCapture(const TerminalCapture&) = delete;
    TerminalCapture& operator=(const TerminalCapture&) = delete;

    // Gives the terminal back; what was written stays readable.
    void release() {
        if (savedOut_ < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut_, STDOUT_FILENO);
        ::dup2(savedError_, STDERR_FILENO);
        ::close(savedOut_);
        ::close(savedError_);
        savedOut_ = savedError_ = -1;
    }
    // Everything written so far.
    std::string text() const {
        std::fflush(stdout);
        std::fflush(stderr);
        std::string written;
        if (!file_) return written;
        char chunk[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(::fileno(file_), chunk, sizeof chunk, at);
            if (n <= 0) break;
            written.append(chunk, static_cast<std::size_t>(n));
            at += n;
        }
        return written;
    }

private:
    std::FILE* file_;
    int savedOut_ = -1, savedError_ = -1;
};

}  // namespace pellix::test
