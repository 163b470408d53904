#include "platform/cloud/CrashReporter.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <mutex>

#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"

namespace pellix::cloud {

namespace crash_reporter {
// Made before any crash: the handler may not allocate.
char reportPath[4096];

void writeText(int fd, const char* text) {
    if (::write(fd, text, std::strlen(text)) < 0) return;
}

void handle(int signal) {
    // A new file of its own, never one a link or another name at its place leads to (the calls a
    // signal handler may make).
    ::unlink(reportPath);
    const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "Pellix ended on signal ");
        char number[8];
        int length = 0;
        for (int value = signal; value > 0 && length < 7; value /= 10) number[length++] = static_cast<char>('0' + value % 10);
        for (int i = length - 1; i >= 0; --i) ::write(fd, &number[i], 1);
        writeText(fd, " (");
        writeText(fd, sigdescr_np(signal) ? sigdescr_np(signal) : "unknown");
        writeText(fd, ")\nStack:\n");
        std::array<void*, 64> frames{};
        backtrace_symbols_fd(frames.data(), backtrace(frames.data(), static_cast<int>(frames.size())), fd);
        ::close(fd);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
}  // namespace crash_reporter

std::filesystem::path CrashReporter::reportsFolder() { return core::Paths::caches() / "crash-reports"; }

void CrashReporter::start(const Options& options) {
    static std::once_flag once;
    std::call_once(once, [&options] {
        std::error_code ec;
        std::filesystem::create_directories(reportsFolder(), ec);
        const std::string path = (reportsFolder() / ("crash-" + std::to_string(::getpid()) + ".txt")).string();
        if (path.size() >= sizeof(crash_reporter::reportPath)) return;
        std::memcpy(crash_reporter::reportPath, path.c_str(), path.size() + 1);
        // Loads what backtrace needs now, not inside the handler.
        std::array<void*, 1> warm{};
        backtrace(warm.data(), 1);
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, crash_reporter::handle);
        if (options.debug) core::log(core::LogLevel::debug, "Crash reports go to " + path);
    });
}

}  // namespace pellix::cloud
