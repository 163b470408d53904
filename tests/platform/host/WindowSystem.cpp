/*
 * Looks at and disturbs an SDL window from the X server's side, to test what the screen really
 * shows and how the host bears outside events. An SDL window id is first turned into an X display
 * and window. Reading pixels uses SDL's own connection, while covering or ending the window uses a
 * second one, as another program would. Failures come back as an empty bitmap or false.
 */
#include "tests/platform/host/WindowSystem.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <opencv2/core.hpp>

namespace pellix::host::test {
namespace {

struct XWindow {
    Display* display = nullptr;
    Window window = 0;
};

XWindow xWindowOf(std::uint32_t sdlWindowId) {
    SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before it is asked for the window's details. A null
    // display in the result means there is no such window or it is not an X11 one.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

}  // namespace

img::Bitmap pixelsShownOf(std::uint32_t sdlWindowId) {
    const XWindow shown = xWindowOf(sdlWindowId);
    if (!shown.display) return {};
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(shown.display, shown.window, &attributes)) return {};
    XImage* image = XGetImage(shown.display, shown.window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return {};
    img::Bitmap pixels;
    // A 24-bit true-colour screen keeps B, G, R and a spare byte per pixel, as our pictures do.
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
        // This Mat only borrows the XImage's memory. The OR writes into a buffer of its own, so
        // the pixels outlive XDestroyImage.
        cv::Mat read(image->height, image->width, CV_8UC4, image->data, image->bytes_per_line), opaque;
        // The spare byte says nothing: the window's pixels are opaque.
        cv::bitwise_or(read, cv::Scalar(0, 0, 0, 255), opaque);
        pixels = img::Bitmap(opaque);
    }
    XDestroyImage(image);
    return pixels;
}

bool layWindowOverAndTakeItAway(std::uint32_t sdlWindowId, int x, int y, int width, int height) {
    const XWindow shown = xWindowOf(sdlWindowId);
    if (!shown.display) return false;
    Display* other = XOpenDisplay(nullptr);
    if (!other) return false;
    const Window root = DefaultRootWindow(other);
    int rootX = 0, rootY = 0;
    Window child = 0;
    // x and y are given within the SDL window, but the covering window is a child of the root and
    // needs root coordinates.
    XTranslateCoordinates(other, shown.window, root, x, y, &rootX, &rootY, &child);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // placed where it is asked, whatever window manager runs
    attributes.background_pixel = 0xff8000;  // orange, as no test screen is
    const Window over = XCreateWindow(other, root, rootX, rootY, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                      &attributes);
    XMapRaised(other, over);
    XSync(other, False);
    XDestroyWindow(other, over);
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

bool endWindowFromAnotherClient(std::uint32_t sdlWindowId, WindowEnd end) {
    const XWindow shown = xWindowOf(sdlWindowId);
    if (!shown.display) return false;
    Display* other = XOpenDisplay(nullptr);
    if (!other) return false;
    // Destroying removes just the window; XKillClient closes the whole connection of the client
    // that created it.
    if (end == WindowEnd::destroyed) XDestroyWindow(other, shown.window);
    else XKillClient(other, shown.window);
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

}  // namespace pellix::host::test
