/*
 * Works out where the program's folders are, from a root override when one is set and otherwise
 * from environment variables with fallbacks. The lasting folders are created as they are asked
 * for. The temporary one normally carries the process id in its name, which lets a later process
 * find and delete what an ended one left behind. The override is shared state behind a mutex and
 * is read on each request, so a change counts from the next call on.
 */
#include "platform/core/Paths.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/core/Files.hpp"
#include "platform/core/ProcessIds.hpp"

namespace pellix::core {
namespace fs = std::filesystem;
namespace {
std::mutex rootMutex;
std::optional<fs::path> rootOverride;

// A variable that is set but empty counts as unset.
fs::path xdg(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    return v && *v ? fs::path(v) : Paths::home() / fallback;
}

// The path comes back even when the folder could not be created; the caller finds out on using it.
fs::path ensured(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}

std::optional<fs::path> overridden(const char* sub) {
    std::lock_guard lock(rootMutex);
    if (!rootOverride) return std::nullopt;
    return *rootOverride / sub;
}
}  // namespace

fs::path Paths::home() {
    const char* h = std::getenv("HOME");
    return h && *h ? fs::path(h) : fs::temp_directory_path();
}

fs::path Paths::documents() {
    return ensured(overridden("Documents").value_or(xdg("XDG_DATA_HOME", ".local/share") / "pellix"));
}
fs::path Paths::caches() {
    return ensured(overridden("Caches").value_or(xdg("XDG_CACHE_HOME", ".cache") / "pellix"));
}
fs::path Paths::config() {
    return ensured(overridden("Config").value_or(xdg("XDG_CONFIG_HOME", ".config") / "pellix"));
}
fs::path Paths::pictures() {
    // An override replaces the whole path, the program's own subfolder included: root /t gives
    // /t/Pictures, not /t/Pictures/Pellix.
    if (auto p = overridden("Pictures")) return ensured(*p);
    const char* v = std::getenv("XDG_PICTURES_DIR");
    return ensured((v && *v ? fs::path(v) : Paths::home() / "Pictures") / "Pellix");
}
namespace {
constexpr std::string_view temporaryPrefix = "pellix-";

fs::path temporaryFolder() {
    if (auto p = overridden("tmp")) return *p;
    return fs::temp_directory_path() / (std::string(temporaryPrefix) + std::to_string(::getpid()));
}

// The process a folder name "pellix-<pid>" names, if it names one.
std::optional<pid_t> processNamed(const std::string& name) {
    if (!name.starts_with(temporaryPrefix)) return std::nullopt;
    return processIdFrom(std::string_view(name).substr(temporaryPrefix.size()));
}
}  // namespace

Result<fs::path> Paths::temporary() { return makePrivateFolder(temporaryFolder()); }

void Paths::removeTemporary() {
    std::error_code ec;
    fs::remove_all(temporaryFolder(), ec);
}

void Paths::removeStaleTemporaries() {
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (!ec) removeStaleTemporaries(folder);
}

void Paths::removeStaleTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto pid = processNamed(it->path().filename().string());
        // "pellix-<uid>" is the folder of the instance socket, not a process's.
        if (!pid || *pid == ::getpid() || static_cast<uid_t>(*pid) == ::getuid()) continue;
        // Only a real folder of this user's, whose process is gone (another user's process is not).
        struct stat info{};
        // lstat looks at the entry itself, so a symbolic link to a folder is no folder here and
        // stays.
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
        // If a running process has since been given the same id, the folder stays until a later
        // sweep.
        if (!processHasEnded(*pid)) continue;
        // A separate error code: a failed removal stored in ec would end the loop before the
        // remaining folders.
        std::error_code removing;
        fs::remove_all(it->path(), removing);
    }
}

void Paths::overrideRoot(const std::optional<fs::path>& root) {
    std::lock_guard lock(rootMutex);
    rootOverride = root;
}

std::optional<std::uint64_t> freeDiskSpace(const fs::path& path) {
    fs::path p = path;
    std::error_code ec;
    while (!p.empty() && !fs::exists(p, ec)) p = p.parent_path();
    // A relative path of which nothing exists, such as "new/file", climbs to the empty path, which
    // stands for the current folder.
    if (p.empty()) p = ".";
    struct statvfs info {};
    if (::statvfs(p.c_str(), &info) != 0) return std::nullopt;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // give 4096000 bytes. Widening first keeps the product in 64 bits.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace pellix::core
