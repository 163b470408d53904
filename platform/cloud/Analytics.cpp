#include "platform/cloud/Analytics.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/cloud/CloudOptions.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"

namespace pellix::cloud {
namespace {
constexpr const char* kDefaultEventFile = "analytics.jsonl";

std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

double wallClockSeconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / 1000.0;
}

// Appends the line whole or not at all. The file is locked while it grows, so lines from several
// processes never interleave; a short write (a full disk) is cut off again, and a line left
// unfinished by a crash is closed first, so the next event never runs into a broken one.
core::Result<bool> appendLine(const std::filesystem::path& file, const std::string& line) {
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return core::Error{"cannot open " + file.string() + ": " + std::strerror(errno)};
    const auto fail = [&](const std::string& what) -> core::Result<bool> {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return core::Error{what + " " + file.string() + ": " + reason};
    };
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return fail("cannot lock");
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail("cannot read the size of");
    const off_t before = info.st_size;
    char last = '\n';
    const std::string text = before > 0 && ::pread(fd, &last, 1, before - 1) == 1 && last != '\n' ? "\n" + line : line;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int writeError = n < 0 ? errno : ENOSPC;
            if (::ftruncate(fd, before) != 0) core::log("Analytics:: cannot cut a partial line off " + file.string());
            errno = writeError;
            return fail("cannot append to");
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

void record(const std::string& name, const std::optional<AnalyticsParameters>& parameters) {
    nlohmann::ordered_json event;
    event["ts"] = wallClockSeconds();
    event["name"] = name;
    if (parameters) {
        auto& params = event["params"] = nlohmann::ordered_json::object();
        for (const auto& [key, value] : *parameters)
            std::visit([&params, &key](const auto& v) { params[key] = v; }, value);
    }
    // Outside text may not be valid UTF-8; a bad byte must not lose the event.
    const std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    std::lock_guard lock(writeMutex());
    auto file = Analytics::eventFile();
    auto appended = file ? appendLine(*file, line) : core::Result<bool>(core::Error{file.error()});
    if (!appended) core::log("Analytics:: event \"" + name + "\" not recorded: " + appended.error());
}
}  // namespace

void Analytics::logEvent(const std::string& name) { record(name, std::nullopt); }

void Analytics::logEvent(const std::string& name, const AnalyticsParameters& parameters) {
    record(name, parameters);
}

core::Result<std::filesystem::path> Analytics::eventFile() {
    const auto options = CloudApp::options();
    const std::string name = options && !options->analyticsFile.empty() ? options->analyticsFile : kDefaultEventFile;
    if (!isPlainFileName(name)) return core::Error{"the analytics file \"" + name + "\" is not a plain file name"};
    return core::Paths::documents() / name;
}

}  // namespace pellix::cloud
