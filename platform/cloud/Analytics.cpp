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
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"

namespace pellix::cloud {
namespace {
constexpr const char* kDefaultEventFile = "analytics.jsonl";

std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

// Events waiting on the queue for the file's lock, and their file (under the write mutex).
int& eventsWaiting() {
    static int waiting = 0;
    return waiting;
}

std::filesystem::path& fileWaitedFor() {
    static std::filesystem::path file;
    return file;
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
// unfinished by a crash is closed first, so the next event never runs into a broken one. Without
// `waitForLock`, false when another process holds the lock, and nothing is written.
core::Result<bool> appendLine(const std::filesystem::path& file, const std::string& line, bool waitForLock) {
    const auto opened = core::openOwnFile(file, O_RDWR | O_APPEND | O_CREAT, 0600);
    if (!opened) return core::Error{opened.error()};
    const int fd = *opened;
    const auto fail = [&](const std::string& what) -> core::Result<bool> {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return core::Error{what + " " + file.string() + ": " + reason};
    };
    while (::flock(fd, waitForLock ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK && !waitForLock) {
            ::close(fd);
            return false;
        }
        if (errno != EINTR) return fail("cannot lock");
    }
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

    const auto notRecorded = [name](const core::Result<bool>& appended) {
        if (!appended) core::log("Analytics:: event \"" + name + "\" not recorded: " + appended.error());
    };
    std::lock_guard lock(writeMutex());
    auto file = Analytics::eventFile();
    if (!file) return notRecorded(core::Error{file.error()});
    // No caller, the main thread above all, waits for another process's lock on the file: an event
    // that finds it held, and every event after it until those are written, waits on a queue.
    if (eventsWaiting() == 0)
        if (auto appended = appendLine(*file, line, false); !appended || appended.value()) return notRecorded(appended);
    ++eventsWaiting();
    fileWaitedFor() = *file;
    core::DispatchQueue::named(Analytics::queueLabel).async([file = *file, line, notRecorded] {
        notRecorded(appendLine(file, line, true));
        std::lock_guard lock(writeMutex());
        --eventsWaiting();
    });
}
}  // namespace

void Analytics::logEvent(const std::string& name) { record(name, std::nullopt); }

void Analytics::logEvent(const std::string& name, const AnalyticsParameters& parameters) {
    record(name, parameters);
}

void Analytics::processEnds() {
    std::lock_guard lock(writeMutex());
    const int lost = eventsWaiting();
    if (lost == 0) return;
    core::log(core::LogLevel::warning, "Analytics:: " + std::to_string(lost) +
                                           (lost == 1 ? " event was" : " events were") +
                                           " not written: another program holds " + fileWaitedFor().string() +
                                           " locked");
}

core::Result<std::filesystem::path> Analytics::eventFile() {
    const auto options = CloudApp::options();
    const std::string name = options && !options->analyticsFile.empty() ? options->analyticsFile : kDefaultEventFile;
    if (!isPlainFileName(name)) return core::Error{"the analytics file \"" + name + "\" is not a plain file name"};
    return core::Paths::documents() / name;
}

}  // namespace pellix::cloud
