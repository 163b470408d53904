#include "platform/cloud/Analytics.hpp"

#include <fcntl.h>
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

// Appends in one write on a file opened for appending, so lines from several processes never interleave.
core::Result<bool> appendLine(const std::filesystem::path& file, const std::string& line) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return core::Error{"cannot open " + file.string() + ": " + std::strerror(errno)};
    const ssize_t written = ::write(fd, line.data(), line.size());
    const int writeError = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size()))
        return core::Error{"cannot append to " + file.string() + ": " + std::strerror(writeError)};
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
