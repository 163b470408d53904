// Pellix from the command line: opens a portrait, finds its faces and builds their lip, teeth and
// hair masks, then shows the photo through the GPU with each mask tinted and writes what the GPU
// shows as a PNG. Then it edits the photo through the editing canvas as a user would and writes
// the result next to it. With --masks DIR it also writes every face's masks there as grey PNGs.
// It prints only its own result lines; --verbose (or PELLIX_LOG=debug) adds the diagnostics.
// `pellix edit PHOTO` opens the editing screen on the photo in a window instead; `pellix` alone
// opens the app on its home screen, and `pellix pellix://HOST?...` opens it with that link.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.hpp"
#include "app/EditorRouteInfo.hpp"
#include "app/EditorWindow.hpp"
#include "app/LinkHandover.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "app/PortraitJob.hpp"
#include "app/ProcessEnd.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/FreedMemory.hpp"
#include "platform/core/Paths.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/media/PhotoLibrary.hpp"
#include "platform/ui/Application.hpp"

#if defined(__SANITIZE_ADDRESS__)
// The X, D-Bus and SDL libraries keep some allocations for the life of the process: the leak check
// at the end of an instrumented run is for ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libdbus\nleak:libSDL2\n";
}
#endif

namespace {
using namespace pellix;

// The editing screen on the photo in a phone-sized window, with a new project in the store; the
// mouse is the finger. Back (or closing the window) ends it; status 1 when the edit could not be
// kept in the project as the window closed.
int editInWindow(const std::filesystem::path& file) {
    auto photo = EditorWindow::loadPhoto(file);
    if (!photo) {
        std::fprintf(stderr, "pellix: %s\n", photo.error().c_str());
        return 1;
    }
    host::SdlHost window(ui::DeviceProfile::phone());
    if (auto opened = window.open("Pellix"); !opened) {
        std::fprintf(stderr, "pellix: cannot open a window: %s\n", opened.error().c_str());
        return 1;
    }
    auto screen = EditorWindow::open(window.window(), *photo, [&window] { window.runOnce(0); });
    if (!screen) {
        std::fprintf(stderr, "pellix: %s\n", screen.error().c_str());
        return 1;
    }
    BackRouter::setHomeHandler([] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    window.run();
    // The edit could not be kept when the window closed: the project is as it was before.
    if (const auto& why = (*screen)->unsavedBecause()) {
        std::fprintf(stderr, "pellix: could not save the project: %s\n", why->c_str());
        return 1;
    }
    return 0;
}

// The folder the photo picker shows: the user's pictures folder.
std::filesystem::path userPicturesFolder() {
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / "Pictures";
}

// The whole app in a phone-sized window, from its home screen; the link, when given, is opened
// as the app's launch option.
int openApp(const std::optional<std::filesystem::path>& pictures, LaunchOptions options) {
    // While the app runs, a later start hands over to it; otherwise this app takes over from later starts.
    std::optional<std::string> link;
    for (const auto& [key, value] : options)
        if (key == launchOptionsURLKey) link = value;
    host::SdlHost* shown = nullptr;  // the app's window, once it is open
    auto handover = LinkHandover::start(
        link, {.comeToFront = [&shown] { if (shown) shown->bringToFront(); },
               .openLink = [](const std::string& url) {
                   if (auto delegate = std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate()))
                       delegate->openURL(url);
               }});
    if (!handover) {
        std::fprintf(stderr, "pellix: %s\n", handover.error().c_str());
        return 1;
    }
    if (handover->handedOver()) {
        std::printf(link ? "pellix: the link went to the running Pellix\n"
                         : "pellix: Pellix is already running; it was asked to come to the front\n");
        return 0;
    }
    if (!handover->listening())
        core::log(core::LogLevel::warning, "pellix: later starts will not reach this one: " + handover->aloneBecause());
    media::PhotoLibrary::setBrowsedFolder(pictures ? *pictures : userPicturesFolder());
    AppDelegate::registerStoryboards();
    ui::Application::shared().setDelegate(std::make_shared<AppDelegate>(std::move(options)));
    host::SdlHost window(ui::DeviceProfile::phone());
    if (auto opened = window.open("Pellix"); !opened) {
        std::fprintf(stderr,
                     "pellix: cannot open the app's window: %s\n"
                     "(the app needs a display; `pellix PHOTO OUTPUT.png` runs the portrait job without one)\n",
                     opened.error().c_str());
        return 1;
    }
    shown = &window;
    window.run();
    shown = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit (`ulimit -f`) fails with its reason, and the writer removes
    // what it left half written, instead of the process ending with it there.
    std::signal(SIGXFSZ, SIG_IGN);
    core::oneArenaPerCore();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // What earlier runs that did not end normally left in the temporary folder.
    core::Paths::removeStaleTemporaries();
    // --verbose anywhere shows the diagnostics on standard error, as PELLIX_LOG=debug does.
    if (const auto verbose = std::find(arguments.begin(), arguments.end(), "--verbose"); verbose != arguments.end()) {
        core::setLogLevel(core::LogLevel::debug);
        arguments.erase(verbose);
    }
    if (!arguments.empty() && arguments[0] == "edit") {
        if (arguments.size() != 2) {
            std::fprintf(stderr, "usage: pellix [--verbose] edit <photo.png|jpg>\n");
            return 2;
        }
        endProcess(editInWindow(arguments[1]));
    }
    // The app: `pellix [--pictures DIR] [pellix://...]`.
    std::optional<std::filesystem::path> pictures;
    if (arguments.size() >= 2 && arguments[0] == "--pictures") {
        pictures = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
        if (arguments.size() > 1) {
            std::fprintf(stderr, "usage: pellix [--verbose] [--pictures DIR] [pellix://HOST?QUERY]\n");
            return 2;
        }
    }
    if (arguments.empty()) endProcess(openApp(pictures, {}));
    if (arguments.size() == 1 && arguments[0].find("://") != std::string::npos) {
        if (!arguments[0].starts_with("pellix://")) {
            std::fprintf(stderr, "pellix: only pellix:// links can be opened: %s\n", arguments[0].c_str());
            return 2;
        }
        endProcess(openApp(pictures, {{launchOptionsURLKey, arguments[0]}}));
    }
    std::optional<std::filesystem::path> maskFolder;
    for (auto it = arguments.begin(); it != arguments.end();) {
        if (*it != "--masks") {
            ++it;
            continue;
        }
        if (std::next(it) == arguments.end()) {
            std::fprintf(stderr, "pellix: --masks needs a folder\n");
            return 2;
        }
        maskFolder = *std::next(it);
        it = arguments.erase(it, std::next(it, 2));
    }
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: pellix [--verbose] [--masks DIR] <portrait.png|jpg> <output.png>\n"
                             "       pellix [--verbose] edit <photo.png|jpg>\n"
                             "       pellix [--verbose] [--pictures DIR] [pellix://HOST?QUERY]\n");
        return 2;
    }
    if (auto done = PortraitJob(arguments[0], arguments[1], maskFolder).run(); !done) {
        std::fprintf(stderr, "pellix: %s\n", done.error().c_str());
        endProcess(1);
    }
    endProcess(0);
}
