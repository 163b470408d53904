/*
 * Prepares the device and the window a host shows, and draws that window's frames. The profile is
 * applied before the window is made, because a new window takes its bounds from the main screen.
 */
#include "platform/host/HostWindow.hpp"

#include "platform/core/Clock.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/FrameRenderer.hpp"
#include "platform/ui/Redraw.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix::host {

void applyProfile(const ui::DeviceProfile& profile) { ui::Device::current().applyProfile(profile); }

std::shared_ptr<ui::Window> makeHostWindow() {
    const auto& delegate = ui::Application::shared().delegate();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    return window;
}

std::shared_ptr<ui::Window> profiledWindow(const ui::DeviceProfile& profile) {
    applyProfile(profile);
    return makeHostWindow();
}

double hostNow() { return core::Clock::current().now(); }

const img::Bitmap& renderFrame(ui::Window& window, double scale) {
    // Static, so that the reference returned for a window without pixels stays valid.
    static const img::Bitmap none;
    window.layoutIfNeeded();
    // Lowered after layout and before drawing: this frame covers what layout marked, while
    // anything marked during drawing still asks for another.
    ui::Redraw::take();
    const img::Bitmap* pixels = window.frames().render(window, scale);
    return pixels ? *pixels : none;
}

bool frameNeeded() { return ui::Redraw::isNeeded() || ui::Redraw::isAnimating(core::Clock::current().now()); }

}  // namespace pellix::host
