#pragma once

struct SDL_Window;

namespace pellix::host::xerrors {

// What the X server says of the host's window once another client destroyed it (xdotool
// windowclose, xkill) or the connection to it ended (the server or the session ended). Xlib's own
// handlers end the process on either, so that nothing closes the window as the user's close does;
// these take them as the window gone, for the host to close it as its close does. Main thread only.

// Installs the handlers; before SDL opens its display, so that SDL's handler, which hands every
// error on to the one it found, reaches ours, and puts ours back when it closes its display.
// Errors about anything but the watched window go to Xlib's handler as before.
void install();
// The window whose errors mean it is gone; none when it is not an X window.
void watch(SDL_Window* window);
// Lets SDL destroy a watched window that is gone without waiting for the server to say it is
// hidden, which it never says of a window that no longer exists.
void beforeDestroying();
// Nothing is watched any more.
void forget();
// Whether the watched window is gone: the server said it does not exist, or the connection ended.
bool windowGone();
// Asks the server now whether the watched window is gone (a round trip), for an event that the
// window's destruction also brings; as `windowGone` after that.
bool windowGoneNow();
// Whether the connection to the window system ended; for good, as Xlib can no longer use it.
bool connectionLost();

}  // namespace pellix::host::xerrors
