#pragma once
// What the X server itself shows of a test's SDL window, and another client's window laid over it:
// the window system's side of what a host draws.
#include <cstdint>

#include "platform/image/Bitmap.hpp"

namespace pellix::host::test {

// The window's pixels as the X server shows them, opaque; empty when the window is not an X
// server's or cannot be read.
img::Bitmap pixelsShownOf(std::uint32_t sdlWindowId);

// Another client's plain window of one colour over a rectangle of the window (in its pixels),
// shown and then taken away, as a message box is; false when the X server could not be reached.
bool layWindowOverAndTakeItAway(std::uint32_t sdlWindowId, int x, int y, int width, int height);

// Another client ends the window as xdotool windowclose does (destroyed) or as xkill does (the
// window's client disconnected by the server); false when the X server could not be reached.
enum class WindowEnd { destroyed, clientKilled };
bool endWindowFromAnotherClient(std::uint32_t sdlWindowId, WindowEnd end);

}  // namespace pellix::host::test
