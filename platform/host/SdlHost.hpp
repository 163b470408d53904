#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Result.hpp"
#include "platform/host/Letterbox.hpp"
#include "platform/host/PointerInput.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/ui/DeviceProfile.hpp"
#include "platform/ui/Raster.hpp"
#include "platform/ui/Window.hpp"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace pellix::host {

// Shows the interface in one desktop window, first sized to the device profile (scaled down to fit
// the display); the user may resize or maximise it, and the screen is then drawn evenly scaled to
// fit, centred between bars, with pointer and touch positions mapped through that scale. The mouse
// is one finger. The wheel scrolls the innermost list, grid or strip under the pointer that scrolls
// that way; over a view that pinches or turns it pinches, and Shift with the wheel turns, about the
// pointer (Ctrl held keeps the pinch going between notches); dragging with the right button held
// moves two fingers together, which the wheel (with Shift, turning) spreads while the button is
// held. A touch surface's fingers are touches of their own. The window is drawn again when something
// changed or an animation runs, and drawn whole whenever the window system shows it again (restored,
// shown, uncovered, resized) or its contents were lost. Restoring, minimising and closing the
// window become the application's active, background and terminate events (keyboard focus is not
// activation); closing (also by SIGINT or SIGTERM, which SDL turns into a quit, by SIGHUP as by
// SIGTERM, and the window destroyed by another client or its connection to the window system
// ending) first posts `windowWillCloseNotification` (where the interface may refuse a close the
// user asked for). Typed text and the editing keys (Backspace, Delete, Enter, the arrows, Home,
// End, Shift with them, Ctrl+A) go to the text field being edited; Escape, Ctrl+Z, and Ctrl+Shift+Z
// or Ctrl+Y go to the screen in front as key commands. Main thread only.
class SdlHost {
public:
    explicit SdlHost(const ui::DeviceProfile& profile = ui::DeviceProfile::phone());
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the window; an error when there is no display or SDL cannot start.
    core::Result<bool> open(const std::string& title = "Pellix");
    void close();
    ui::Window& window() { return *window_; }

    // Restores the window when it is minimised and asks the window system to raise it and give it
    // the focus, which the window system may refuse.
    void bringToFront();

    // Runs until the window is closed.
    void run();
    // One turn: waits at most `timeout` seconds for input (or work from another thread), handles
    // it, runs due main-queue tasks and draws a frame when one is needed, unless the window is
    // minimised. False once the window is closed.
    bool runOnce(double timeout);

    // Pixels per point of the drawn frames.
    double renderScale() const { return letterbox_.pixelsPerPoint; }
    // Where a point of the interface lies in the desktop window's coordinates.
    std::pair<int, int> toWindowCoordinates(core::Point2D point) const;
    // Where the frames are drawn in the window's pixels.
    const Letterbox& letterbox() const { return letterbox_; }
    std::uint32_t windowId() const;
    // Keeps a copy of the window's pixels as each frame leaves them.
    void setCapturesFrames(bool captures) { captures_ = captures; }
    const img::Bitmap& capturedFrame() const { return captured_; }
    int framesDrawn() const { return framesDrawn_; }

private:
    void handle(const SDL_Event& event);
    // Tells the interface, then the application, that the window closes; once. A close the user
    // asked for may be refused by the interface (see `WindowCloseRequest`).
    void closeWindow(bool byUser);
    // A window another client destroyed, or whose connection to the window system ended, closes
    // as a close the user cannot take back does.
    void closeIfGone();
    void handleKey(const SDL_Event& event);
    void handleWheel(const SDL_Event& event);
    // Draws the frame where it changed into the window's surface and sends those parts to the
    // window system; the whole frame, between black bars, when the window lost what it showed.
    void drawFrame();
    // Copies an area of the window's pixels from the frame placed in it.
    void copyToSurface(const img::Bitmap& frame, const ui::raster::IRect& area, SDL_Surface& surface) const;
    // The window shows the app again, or its contents went: the next frame is sent whole, even
    // when nothing in the app changed.
    void windowContentsLost();
    bool drawNeeded() const;
    // Fits the screen to the window's size now.
    void fitToWindow();
    core::Point2D toPoints(double x, double y) const { return letterbox_.toPoints(x, y); }

    ui::DeviceProfile profile_;
    std::shared_ptr<ui::Window> window_;
    PointerInput pointer_;
    SDL_Window* sdlWindow_ = nullptr;
    // The window's pixels as last drawn; SDL makes a new surface when the window's size changes.
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    Letterbox letterbox_;
    bool closed_ = false;
    bool videoStarted_ = false;
    bool captures_ = false;
    bool twoFingerDrag_ = false;  // the right button holds two fingers down
    img::Bitmap captured_;
    double lastFrameTime_ = -1;
    bool mustPresent_ = true;  // the window lost what it showed: the next frame is sent whatever it holds
    int framesDrawn_ = 0;
};

}  // namespace pellix::host
