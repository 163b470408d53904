#include "platform/host/SdlHost.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/host/HostNotifications.hpp"
#include "platform/host/XWindowErrors.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/FrameRenderer.hpp"
#include "platform/ui/KeyCommand.hpp"
#include "platform/ui/Redraw.hpp"
#include "platform/ui/TextField.hpp"

namespace pellix::host {
namespace {

constexpr double frameInterval = 1.0 / 60;
// The longest the host sleeps with nothing to do: work from other threads wakes it at once (an
// event of its own), so this only bounds what nothing announces.
constexpr double idleWait = 1.0;
constexpr double twoFingerIdle = 0.25;  // seconds without wheel input that end a pinch or turn
// The smallest window, as a share of the screen's first size: its text still legible.
constexpr double smallestWindow = 0.5;

// A hang-up (the terminal that started the app closed) ends the app as SIGTERM does, which SDL turns
// into a quit: the window closes with its save. Raising a signal is safe in a handler.
void hangUpAsTerminate(int) { std::raise(SIGTERM); }

// Where the hang-up is ignored (nohup), it stays ignored.
void endOnHangUpAsOnTerminate() {
    struct sigaction current {};
    if (::sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction forward {};
    forward.sa_handler = hangUpAsTerminate;
    sigemptyset(&forward.sa_mask);
    ::sigaction(SIGHUP, &forward, nullptr);
}

}  // namespace

SdlHost::SdlHost(const ui::DeviceProfile& profile)
    : profile_(profile), window_(profiledWindow(profile)), pointer_(*window_) {}

SdlHost::~SdlHost() { close(); }

core::Result<bool> SdlHost::open(const std::string& title) {
    if (sdlWindow_) return true;
    // Without a display SDL may still start on a console or an off-screen driver, where a window
    // would run unseen: that is no display, unless a driver was asked for by name.
    const auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER"))
        return core::Error{"there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
    // Closing the window is its own event, which the interface may refuse; SDL would follow it
    // with a quit, which it may not.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Frames are drawn by the processor, and only their changed parts are sent: the window
    // system's own shared-memory pictures take them as they are. Sent through a graphics library
    // instead, every frame would be drawn whole again, in software where there is no graphics
    // hardware, and SDL would open such a library only to ask whether there is.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    xerrors::install();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return core::Error{std::string("the window system could not be reached: ") + SDL_GetError()};
    videoStarted_ = true;
    endOnHangUpAsOnTerminate();
    SDL_DisplayMode display{};
    const double height = profile_.screenSize.height, width = profile_.screenSize.width;
    double zoom = 1;  // window units per point
    if (SDL_GetDesktopDisplayMode(0, &display) == 0 && display.h > 0 && height > 0.9 * display.h)
        zoom = 0.9 * display.h / height;
    const int windowWidth = static_cast<int>(std::lround(width * zoom));
    const int windowHeight = static_cast<int>(std::lround(height * zoom));
    sdlWindow_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!sdlWindow_ || !SDL_GetWindowSurface(sdlWindow_)) {
        const std::string reason = SDL_GetError();
        close();
        return core::Error{"the window could not be opened: " + reason};
    }
    xerrors::watch(sdlWindow_);
    SDL_SetWindowMinimumSize(sdlWindow_, static_cast<int>(std::lround(windowWidth * smallestWindow)),
                             static_cast<int>(std::lround(windowHeight * smallestWindow)));
    fitToWindow();
    closed_ = false;
    // Work for the main thread from other threads ends the wait for events.
    static const Uint32 wakeEvent = SDL_RegisterEvents(1);
    core::DispatchQueue::setMainWaker([] {
        SDL_Event wake{};
        wake.type = wakeEvent;
        SDL_PushEvent(&wake);
    });
    ui::Redraw::setNeeded();
    // A new window has the user's attention until the window system says otherwise.
    ui::Application::shared().finishLaunching();
    ui::Application::shared().becomeActive();
    return true;
}

void SdlHost::close() {
    if (sdlWindow_) core::DispatchQueue::setMainWaker(nullptr);
    if (sdlWindow_) xerrors::beforeDestroying();
    if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
    sdlWindow_ = nullptr;
    surface_ = nullptr;
    // The window system answers the destruction of a window that is already gone with errors,
    // which arrive as late as SDL's closing of its display. Over a lost connection SDL's closing
    // would wait for the server on its second connection, whose loss Xlib answers by ending the
    // process: the video is left as it is, the process ending without a window system.
    if (videoStarted_ && !xerrors::connectionLost()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (videoStarted_) xerrors::forget();
    videoStarted_ = false;
}

void SdlHost::bringToFront() {
    if (!sdlWindow_) return;
    if (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(sdlWindow_);
    SDL_RaiseWindow(sdlWindow_);
}

void SdlHost::run() {
    while (runOnce(idleWait)) {
    }
}

bool SdlHost::runOnce(double timeout) {
    if (!sdlWindow_ || closed_) return false;
    closeIfGone();
    if (closed_) return false;
    // A minimised window shows nothing: it is not drawn until it comes back.
    const auto shown = [] { return ui::Application::shared().state() != ui::ApplicationState::background; };
    // Sleep until input, a due task or the next frame, whichever comes first.
    double wait = timeout;
    if (shown() && drawNeeded()) wait = std::min(wait, std::max(0.0, lastFrameTime_ + frameInterval - hostNow()));
    wait = std::min(wait, std::max(0.0, core::DispatchQueue::main().nextDueTime() - hostNow()));
    SDL_Event event;
    if (wait > 0 ? SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait * 1000))) : SDL_PollEvent(&event)) {
        handle(event);
        while (!closed_ && SDL_PollEvent(&event)) handle(event);
    }
    closeIfGone();
    if (closed_) return false;
    core::RunLoop::runUntilIdle();
    if (pointer_.twoFingersDown() && !twoFingerDrag_ && hostNow() - pointer_.lastTwoFingerTime() > twoFingerIdle &&
        !(SDL_GetModState() & KMOD_CTRL))
        pointer_.endTwoFingers(hostNow());
    if (shown() && drawNeeded() && hostNow() - lastFrameTime_ >= frameInterval * 0.9) drawFrame();
    return !closed_;
}

std::pair<int, int> SdlHost::toWindowCoordinates(core::Point2D p) const {
    const auto [x, y] = letterbox_.toWindow(p);
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

std::uint32_t SdlHost::windowId() const { return sdlWindow_ ? SDL_GetWindowID(sdlWindow_) : 0; }

void SdlHost::fitToWindow() {
    if (!sdlWindow_) return;
    std::pair<int, int> window, pixels;
    SDL_GetWindowSize(sdlWindow_, &window.first, &window.second);
    SDL_GetWindowSizeInPixels(sdlWindow_, &pixels.first, &pixels.second);
    letterbox_ = Letterbox::fit(profile_.screenSize, window, pixels);
}

void SdlHost::handle(const SDL_Event& event) {
    auto& app = ui::Application::shared();
    switch (event.type) {
        case SDL_QUIT: closeWindow(false); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                // Activation is the window coming back, not keyboard focus: switching between
                // windows would otherwise activate the app (and all that follows it) every time.
                // The server unmaps a window another client destroys, which SDL reports as
                // minimised, maybe before any error has said the window is gone: the server is
                // asked. That window closes (after the events in hand) with one save, not the
                // background's and then the close's, which in the background, where nothing is
                // drawn, comes only once some later request meets an error, if ever.
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!xerrors::windowGoneNow()) app.enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    app.becomeActive();
                    windowContentsLost();
                    break;
                case SDL_WINDOWEVENT_CLOSE: closeWindow(true); break;
                // The window system may say a window is restored before it shows it again, and
                // keeps no copy of what a window showed where another lay over it or while it was
                // hidden: whatever it shows the window again after asks for the whole picture.
                // The pointer entering or leaving changes nothing shown.
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                // The screen is fitted to the new size at once, so that the next click lands where it is seen.
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: windowContentsLost(); break;
                default: break;
            }
            break;
        // Where SDL shows the window's pixels through a graphics device, a reset device lost them.
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET: windowContentsLost(); break;
        // A touch surface's fingers come as they are; the pointer SDL makes of them is left out.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            if (event.button.button == SDL_BUTTON_LEFT) pointer_.press(toPoints(event.button.x, event.button.y), hostNow());
            if (event.button.button == SDL_BUTTON_RIGHT) {
                twoFingerDrag_ = true;
                pointer_.dragTwoFingers(toPoints(event.button.x, event.button.y), hostNow());
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            if (event.motion.state & SDL_BUTTON_LMASK) pointer_.drag(toPoints(event.motion.x, event.motion.y), hostNow());
            if (twoFingerDrag_ && (event.motion.state & SDL_BUTTON_RMASK))
                pointer_.dragTwoFingers(toPoints(event.motion.x, event.motion.y), hostNow());
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            if (event.button.button == SDL_BUTTON_LEFT) pointer_.release(toPoints(event.button.x, event.button.y), hostNow());
            if (event.button.button == SDL_BUTTON_RIGHT && twoFingerDrag_) {
                twoFingerDrag_ = false;
                pointer_.endTwoFingers(hostNow());
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const ui::TouchPhase phase = event.type == SDL_FINGERDOWN ? ui::TouchPhase::began
                                         : event.type == SDL_FINGERUP ? ui::TouchPhase::ended
                                                                      : ui::TouchPhase::moved;
            // Positions come as shares of the window.
            int width = 0, height = 0;
            SDL_GetWindowSize(sdlWindow_, &width, &height);
            pointer_.touch(event.tfinger.fingerId, phase, toPoints(event.tfinger.x * width, event.tfinger.y * height), hostNow());
            break;
        }
        case SDL_MOUSEWHEEL: handleWheel(event); break;
        case SDL_KEYDOWN: handleKey(event); break;
        case SDL_TEXTINPUT: ui::sendKeyboardText(*window_, event.text.text); break;
        case SDL_KEYUP:
            if ((event.key.keysym.sym == SDLK_LCTRL || event.key.keysym.sym == SDLK_RCTRL) && !twoFingerDrag_)
                pointer_.endTwoFingers(hostNow());
            break;
        default: break;
    }
}

void SdlHost::handleKey(const SDL_Event& event) {
    const SDL_Keycode key = event.key.keysym.sym;
    const bool ctrl = event.key.keysym.mod & KMOD_CTRL, shift = event.key.keysym.mod & KMOD_SHIFT;
    if (key == SDLK_ESCAPE) {
        // Held, it closes one thing, not one after the other.
        if (!event.key.repeat) ui::sendKeyCommand(*window_, ui::KeyCommand::escape);
        return;
    }
    if (ctrl && (key == SDLK_z || key == SDLK_y)) {
        ui::sendKeyCommand(*window_, key == SDLK_z && !shift ? ui::KeyCommand::undo : ui::KeyCommand::redo);
        return;
    }
    // Held editing keys repeat, as in any text box (Enter ends the editing its repeats would reach).
    std::optional<ui::EditingKey> editing;
    switch (key) {
        case SDLK_BACKSPACE: editing = ui::EditingKey::backspace; break;
        case SDLK_DELETE: editing = ui::EditingKey::deleteForward; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: editing = ui::EditingKey::enter; break;
        case SDLK_LEFT: editing = ui::EditingKey::left; break;
        case SDLK_RIGHT: editing = ui::EditingKey::right; break;
        case SDLK_HOME: editing = ui::EditingKey::home; break;
        case SDLK_END: editing = ui::EditingKey::end; break;
        case SDLK_a:
            if (ctrl) editing = ui::EditingKey::selectAll;
            break;
        default: break;
    }
    if (editing) ui::sendEditingKey(*window_, *editing, shift);
}

void SdlHost::handleWheel(const SDL_Event& event) {
    if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
    pointer_.wheel(toPoints(event.wheel.mouseX, event.wheel.mouseY), {event.wheel.preciseX, event.wheel.preciseY},
                   SDL_GetModState() & KMOD_SHIFT, hostNow());
}

bool SdlHost::drawNeeded() const { return mustPresent_ || frameNeeded(); }

void SdlHost::windowContentsLost() {
    fitToWindow();
    mustPresent_ = true;
}

void SdlHost::closeWindow(bool byUser) {
    if (closed_) return;
    auto request = std::make_shared<WindowCloseRequest>();
    core::UserInfo info;
    if (byUser) info[windowCloseRequestKey] = request;
    core::NotificationCenter::defaultCenter().post(windowWillCloseNotification, nullptr, std::move(info));
    if (request->refused) return;
    ui::Application::shared().terminate();
    closed_ = true;
}

void SdlHost::closeIfGone() {
    if (xerrors::windowGone()) closeWindow(false);
}

void SdlHost::drawFrame() {
    lastFrameTime_ = hostNow();
    fitToWindow();
    const img::Bitmap& frame = renderFrame(*window_, letterbox_.pixelsPerPoint);
    if (frame.empty()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow_);
    if (!surface) return;
    // A new surface (the first, or one for a new size) holds nothing yet.
    const bool whole = mustPresent_ || surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_;
    // A frame like the one shown (a change out of sight) is not sent to the window again.
    if (!whole && !window_->frames().changed()) return;
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    mustPresent_ = false;
    const int left = letterbox_.left, top = letterbox_.top;
    const ui::raster::IRect onSurface =
        ui::raster::IRect{left, top, left + frame.width(), top + frame.height()}.intersect({0, 0, surface->w, surface->h});
    std::vector<SDL_Rect> sent;
    if (whole) {
        // Black bars where the window's shape is not the screen's.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        sent.push_back({0, 0, surface->w, surface->h});
        if (!onSurface.empty()) copyToSurface(frame, onSurface, *surface);
    } else {
        for (const ui::raster::IRect& changed : window_->frames().changedRegions()) {
            const ui::raster::IRect r =
                ui::raster::IRect{changed.x0 + left, changed.y0 + top, changed.x1 + left, changed.y1 + top}.intersect(onSurface);
            if (r.empty()) continue;
            copyToSurface(frame, r, *surface);
            sent.push_back({r.x0, r.y0, r.width(), r.height()});
        }
    }
    if (captures_) {
        img::Bitmap shown(surface->w, surface->h);
        if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_ARGB8888, shown.row(0), static_cast<int>(shown.bytesPerRow())) == 0)
            captured_ = std::move(shown);
    }
    if (!sent.empty()) SDL_UpdateWindowSurfaceRects(sdlWindow_, sent.data(), static_cast<int>(sent.size()));
    ++framesDrawn_;
}

void SdlHost::copyToSurface(const img::Bitmap& frame, const ui::raster::IRect& area, SDL_Surface& surface) const {
    const int x = area.x0 - letterbox_.left, y = area.y0 - letterbox_.top;
    const std::uint8_t* from = frame.row(y) + 4 * static_cast<std::size_t>(x);
    std::uint8_t* to = static_cast<std::uint8_t*>(surface.pixels) + static_cast<std::size_t>(area.y0) * surface.pitch +
                       static_cast<std::size_t>(area.x0) * surface.format->BytesPerPixel;
    // ARGB8888 is B, G, R, A in memory on little-endian machines: our pixels as they are.
    SDL_ConvertPixels(area.width(), area.height(), SDL_PIXELFORMAT_ARGB8888, from, static_cast<int>(frame.bytesPerRow()),
                      surface.format->format, to, surface.pitch);
}

}  // namespace pellix::host
