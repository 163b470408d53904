#include "platform/media/URLOpener.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/core/Console.hpp"
#include "platform/core/DesktopPrograms.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"

namespace pellix::media {
namespace {

core::DispatchQueue& openerQueue() { return core::DispatchQueue::named("pellix.media.opener"); }

// What the opener's status says, for the diagnostics.
std::string describedStatus(int status) {
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    switch (WEXITSTATUS(status)) {
        case 3: return "status 3: no program on this desktop opens it";
        case 4: return "status 4: the program that opens it failed";
        default: return "status " + std::to_string(WEXITSTATUS(status));
    }
}

// The answer goes to the main queue, where the caller waits for it.
void report(const std::function<void(bool)>& done, bool opened) {
    core::DispatchQueue::main().async([done, opened] { done(opened); });
}

// Reports whether the opener opened the address once it ends. An opener may stay until the
// browser it started closes, so it is looked at again, up to four times a second, without holding
// up other openers; the answer comes soon after it ends, for whoever waits for it to say so.
void awaitOpener(pid_t child, std::string target, std::function<void(bool)> done, double interval) {
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) {
        openerQueue().asyncAfter(interval, [child, target = std::move(target), done = std::move(done), interval]() mutable {
            awaitOpener(child, std::move(target), std::move(done), std::min(interval * 2, 0.25));
        });
        return;
    }
    const bool opened = ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!opened)
        core::log("URLOpener:: xdg-open did not open " + target + (ended == child ? " (" + describedStatus(status) + ")" : ""));
    report(done, opened);
}

// Runs the desktop's opener with the address as its only argument, off the terminal and off the
// main thread: looking it up and starting it touch the disk, which the window must never wait for.
void openOnDesktop(const std::string& target, std::function<void(bool)> done) {
    openerQueue().async([target, done = std::move(done)]() mutable {
        const auto opener = core::desktopProgram("xdg-open");
        if (!opener) {
            core::log("URLOpener:: no desktop opener for " + target);
            return report(done, false);
        }
        auto started = core::startDetached(*opener, {target});
        if (!started) {
            core::log("URLOpener:: " + started.error());
            return report(done, false);
        }
        awaitOpener(started.value(), std::move(target), std::move(done), 0.05);
    });
}

}  // namespace

URLOpener& URLOpener::shared() {
    static URLOpener opener;
    return opener;
}

URLOpener::URLOpener() {
    for (const char* scheme : {"app-settings", "http", "https", "mailto"}) restoreDesktopHandler(scheme);
}

void URLOpener::restoreDesktopHandler(const std::string& scheme) {
    Opening opening;
    if (scheme == "app-settings") {
        opening = [](const std::string&, std::function<void(bool)> done) {
            openOnDesktop(core::Paths::config().string(), std::move(done));
        };
    } else if (scheme == "http" || scheme == "https" || scheme == "mailto") {
        opening = [](const std::string& url, std::function<void(bool)> done) { openOnDesktop(url, std::move(done)); };
    }
    std::lock_guard lock(mutex_);
    if (opening)
        handlers_[scheme] = std::move(opening);
    else
        handlers_.erase(scheme);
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
        handlers_[scheme] = [handler = std::move(handler)](const std::string& url, std::function<void(bool)> done) {
            done(handler(url));
        };
    else
        handlers_.erase(scheme);
}

void URLOpener::open(const std::string& url, std::function<void(bool)> completion) {
    Opening opening;
    {
        std::lock_guard lock(mutex_);
        if (auto it = handlers_.find(schemeOf(url)); it != handlers_.end()) opening = it->second;
    }
    core::DispatchQueue::main().async([url, opening, completion = std::move(completion)] {
        auto done = [completion](bool taken) {
            if (completion) completion(taken);
        };
        if (opening)
            opening(url, std::move(done));
        else
            done(false);
    });
}

}  // namespace pellix::media
