#pragma once
// Input for a test's SDL window, queued as the desktop would send it, and the check that its frame
// shows what the headless host draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string_view>

#include <SDL.h>
#include <opencv2/core.hpp>

#include "platform/host/SdlHost.hpp"
#include "platform/image/Bitmap.hpp"

namespace pellix::host::test {

// A mouse motion (with `button` held), press or release at a point of the window's root view.
inline void pushMouse(const SdlHost& sdl, Uint32 type, core::Point2D at, Uint8 button = SDL_BUTTON_LEFT,
                      Uint32 which = 0) {
    SDL_Event e{};
    const auto [x, y] = sdl.toWindowCoordinates(at);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = sdl.windowId();
        e.motion.which = which;
        e.motion.state = SDL_BUTTON(button);
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = sdl.windowId();
        e.button.which = which;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

inline void pushClick(const SdlHost& sdl, core::Point2D at) {
    pushMouse(sdl, SDL_MOUSEBUTTONDOWN, at);
    pushMouse(sdl, SDL_MOUSEBUTTONUP, at);
}

// Wheel notches at a point of the window's root view, with Shift held or not, as the desktop sends
// them: a vertical wheel (above 0: away from the user), or a sideways one (above 0: to the right).
inline void pushWheel(const SdlHost& sdl, core::Point2D at, float notches, bool shift = false, bool sideways = false) {
    SDL_SetModState(shift ? KMOD_LSHIFT : KMOD_NONE);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = sdl.windowId();
    const auto [x, y] = sdl.toWindowCoordinates(at);
    wheel.wheel.mouseX = x;
    wheel.wheel.mouseY = y;
    (sideways ? wheel.wheel.x : wheel.wheel.y) = static_cast<Sint32>(notches);
    (sideways ? wheel.wheel.preciseX : wheel.wheel.preciseY) = notches;
    SDL_PushEvent(&wheel);
}

// Text typed into the window, as the desktop's input method hands it over: in events of a few
// bytes, each ending on a whole character.
inline void pushText(const SdlHost& sdl, std::string_view utf8) {
    while (!utf8.empty()) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = sdl.windowId();
        std::size_t size = std::min(utf8.size(), sizeof e.text.text - 1);
        while (size < utf8.size() && size > 0 && (static_cast<unsigned char>(utf8[size]) & 0xC0) == 0x80) --size;
        utf8.substr(0, size).copy(e.text.text, size);
        utf8.remove_prefix(size);
        SDL_PushEvent(&e);
    }
}

// A key pressed with the modifier keys held (KMOD_ bits); `repeat` when it comes from the key
// being held.
inline void pushKey(const SdlHost& sdl, SDL_Keycode key, bool repeat = false, Uint16 modifiers = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = sdl.windowId();
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
}

// How far two frames differ: the mean difference of their pixels summed over the colour channels
// (the fourth byte left out); infinite for frames of two sizes.
inline double frameDifference(const img::Bitmap& expected, const img::Bitmap& shown) {
    if (expected.width() != shown.width() || expected.height() != shown.height())
        return std::numeric_limits<double>::infinity();
    cv::Mat difference;
    cv::absdiff(expected.mat(), shown.mat(), difference);
    const cv::Scalar mean = cv::mean(difference);
    return mean[0] + mean[1] + mean[2];
}

// The window's captured frame and the headless host's frame of the same screen differ by less than
// a level and a half, summed over the colour channels.
inline void expectSameFrame(const img::Bitmap& expected, const img::Bitmap& shown) {
    ASSERT_EQ(expected.width(), shown.width());
    ASSERT_EQ(expected.height(), shown.height());
    EXPECT_LT(frameDifference(expected, shown), 1.5);
}

}  // namespace pellix::host::test
