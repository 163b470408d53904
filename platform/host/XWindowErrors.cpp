// Compiled alone: Xlib's names (Window, Status, None, ...) would clash with others in a batch.
#include "platform/host/XWindowErrors.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>

#include "platform/core/Console.hpp"

namespace pellix::host::xerrors {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

ErrorHandler xlibHandler = nullptr;  // the handler found when ours was installed
std::atomic<unsigned long> watched{0};
Display* watchedDisplay = nullptr;
std::atomic<bool> gone{false};
std::atomic<bool> lost{false};

int onError(Display* display, XErrorEvent* error) {
    const unsigned long window = watched.load();
    const bool aboutWatched = window != 0 && error->resourceid == window &&
                              (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (aboutWatched) {
        gone = true;
        return 0;
    }
    return xlibHandler ? xlibHandler(display, error) : 0;
}

// Xlib's own handler ends the process when the connection is lost; this one returns, and Xlib
// then calls the exit handler below instead of ending the process itself.
int onConnectionError(Display*) { return 0; }

// Every later call on the display does nothing, so the host can still close the window as its
// close does.
void onConnectionLost(Display*, void*) {
    core::log(core::LogLevel::warning, "the connection to the window system ended");
    lost = true;
    gone = true;
}

}  // namespace

void install() {
    static const bool installed = [] {
        xlibHandler = XSetErrorHandler(onError);
        XSetIOErrorHandler(onConnectionError);
        return true;
    }();
    (void)installed;
}

void watch(SDL_Window* window) {
    gone = false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return forget();
    watched = info.info.x11.window;
    watchedDisplay = info.info.x11.display;
    XSetIOErrorExitHandler(info.info.x11.display, onConnectionLost, nullptr);
}

void beforeDestroying() {
    if (!gone || !watched || !watchedDisplay) return;
    // SDL hides a window before destroying it and waits for the server to say it is unmapped,
    // which the server never says of a window that is gone: the answer is put in the queue.
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = watchedDisplay;
    unmapped.xunmap.event = unmapped.xunmap.window = watched;
    XPutBackEvent(watchedDisplay, &unmapped);
}

void forget() {
    watched = 0;
    watchedDisplay = nullptr;
}

bool windowGone() { return gone.load(); }

bool windowGoneNow() {
    if (watched && watchedDisplay && !gone) {
        // A window that no longer exists answers with an error, which marks it gone.
        XWindowAttributes attributes;
        XGetWindowAttributes(watchedDisplay, watched, &attributes);
    }
    return windowGone();
}

bool connectionLost() { return lost.load(); }

}  // namespace pellix::host::xerrors
