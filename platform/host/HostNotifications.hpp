#pragma once

namespace pellix::host {

// What a desktop window host tells the interface beyond touches, posted on the default centre on
// the main thread.
// The window is about to close (the user closed it, or the process was asked to end), before the
// application's terminate: the last moment to keep the user's work.
inline constexpr const char* windowWillCloseNotification = "WindowWillCloseNotification";
// When the user closes the window (not when the process is asked to end), the notification holds
// a request under this key: an observer that could not keep the user's work may refuse the close,
// and the window stays open.
struct WindowCloseRequest {
    bool refused = false;
};
inline constexpr const char* windowCloseRequestKey = "WindowCloseRequest";

}  // namespace pellix::host
