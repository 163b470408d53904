#include "platform/media/URLOpener.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"

extern char** environ;

namespace pellix::media {
namespace fs = std::filesystem;
namespace {

std::optional<fs::path> desktopOpener() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // Only absolute folders: a relative one would run whatever the current folder holds.
        if (folder.empty() || folder.front() != '/') continue;
        const fs::path candidate = fs::path(folder) / "xdg-open";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Runs the desktop's opener with the address as its only argument (no shell sees it).
bool openOnDesktop(const std::string& target) {
    const auto opener = desktopOpener();
    if (!opener) {
        core::log("URLOpener:: no desktop opener for " + target);
        return false;
    }
    std::string program = opener->string();
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // The opener hands over to the desktop and ends; reap it off the main thread.
    core::DispatchQueue::named("pellix.media.opener").async([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    });
    return true;
}

}  // namespace

URLOpener& URLOpener::shared() {
    static URLOpener opener;
    return opener;
}

URLOpener::URLOpener() {
    handlers_["app-settings"] = [](const std::string&) { return openOnDesktop(core::Paths::config().string()); };
    for (const char* scheme : {"http", "https", "mailto"})
        handlers_[scheme] = [](const std::string& url) { return openOnDesktop(url); };
}

std::string URLOpener::schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    const bool valid = std::isalpha(static_cast<unsigned char>(scheme.front())) &&
                       std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
                           return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                       });
    if (!valid) return {};
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

bool URLOpener::canOpenURL(const std::string& url) const {
    std::lock_guard lock(mutex_);
    return handlers_.count(schemeOf(url)) > 0;
}

void URLOpener::setHandler(const std::string& scheme, Handler handler) {
    std::lock_guard lock(mutex_);
    if (handler)
        handlers_[scheme] = std::move(handler);
    else
        handlers_.erase(scheme);
}

void URLOpener::open(const std::string& url, std::function<void(bool)> completion) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        if (auto it = handlers_.find(schemeOf(url)); it != handlers_.end()) handler = it->second;
    }
    core::DispatchQueue::main().async([url, handler, completion = std::move(completion)] {
        const bool taken = handler && handler(url);
        if (completion) completion(taken);
    });
}

}  // namespace pellix::media
