#include "platform/core/Paths.hpp"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace pellix::core {
namespace fs = std::filesystem;
namespace {
std::mutex rootMutex;
std::optional<fs::path> rootOverride;

fs::path xdg(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    return v && *v ? fs::path(v) : Paths::home() / fallback;
}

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
    if (auto p = overridden("Pictures")) return ensured(*p);
    const char* v = std::getenv("XDG_PICTURES_DIR");
    return ensured((v && *v ? fs::path(v) : Paths::home() / "Pictures") / "Pellix");
}
fs::path Paths::temporary() {
    if (auto p = overridden("tmp")) return ensured(*p);
    return ensured(fs::temp_directory_path() / ("pellix-" + std::to_string(::getpid())));
}

void Paths::overrideRoot(const std::optional<fs::path>& root) {
    std::lock_guard lock(rootMutex);
    rootOverride = root;
}

std::optional<std::uint64_t> freeDiskSpace(const fs::path& path) {
    fs::path p = path;
    std::error_code ec;
    while (!p.empty() && !fs::exists(p, ec)) p = p.parent_path();
    if (p.empty()) p = ".";
    struct statvfs info {};
    if (::statvfs(p.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace pellix::core
