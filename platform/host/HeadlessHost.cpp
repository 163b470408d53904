/*
 * Drives the interface from code: gestures become pointer events stamped with the current clock,
 * and the run loop runs between the steps of a drag or pinch so that time passes for the
 * interface. Frames are drawn only on request, once the main queue is idle.
 */
#include "platform/host/HeadlessHost.hpp"

#include <cmath>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/Application.hpp"

namespace pellix::host {

// The window must be made before the pointer input, which keeps a reference to it; the members'
// order in the class ensures this.
HeadlessHost::HeadlessHost(const ui::DeviceProfile& profile)
    : profile_(profile), window_(profiledWindow(profile)), pointer_(*window_) {}

ui::Window& HeadlessHost::window() { return *window_; }

void HeadlessHost::launch() {
    ui::Application::shared().finishLaunching();
    ui::Application::shared().becomeActive();
}

void HeadlessHost::tap(core::Point2D p) {
    pointer_.press(p, hostNow());
    pointer_.release(p, hostNow());
}

void HeadlessHost::drag(core::Point2D from, core::Point2D to, int steps, double seconds) {
    steps = std::max(steps, 1);
    pointer_.press(from, hostNow());
    // With the defaults, 0.025 s pass before each of 8 moves, and move i lies i/8 along the way.
    // The last is at `to`, so the release adds no distance.
    for (int i = 1; i <= steps; ++i) {
        advance(seconds / steps);
        pointer_.drag({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}, hostNow());
    }
    pointer_.release(to, hostNow());
}

void HeadlessHost::pinch(core::Point2D centre, double factor, int steps) {
    steps = std::max(steps, 1);
    for (int i = 0; i < steps; ++i) {
        advance(0.02);
        // Each step takes the root of the factor, so the steps multiply back to it: 2 in 5 steps
        // is about 1.149 each time. A factor of zero or below is ignored by the pointer input.
        pointer_.pinch(centre, std::pow(factor, 1.0 / steps), hostNow());
    }
    pointer_.endTwoFingers(hostNow());
}

void HeadlessHost::wheel(core::Point2D at, core::Point2D notches, bool turns) {
    pointer_.wheel(at, notches, turns, hostNow());
    pointer_.endTwoFingers(hostNow());
}

void HeadlessHost::advance(double seconds) { core::RunLoop::runFor(seconds); }

img::Bitmap HeadlessHost::renderFrame(double scale) {
    core::RunLoop::runUntilIdle();
    // A copy: callers keep frames to compare, and the window draws the next over this one.
    return img::Bitmap(host::renderFrame(*window_, scale > 0 ? scale : profile_.scale).mat().clone());
}

core::Result<bool> HeadlessHost::writePNG(const std::filesystem::path& path, double scale) {
    return img::Image::make(renderFrame(scale))->writePNG(path);
}

}  // namespace pellix::host
