#pragma once
#include <memory>

#include "platform/image/Bitmap.hpp"
#include "platform/ui/DeviceProfile.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::host {

// Makes the profile the device's: screen size and scale, safe-area insets of new windows, idiom.
void applyProfile(const ui::DeviceProfile& profile);

// The window a host shows: the application delegate's, or else a new screen-sized one; made key
// and visible.
std::shared_ptr<ui::Window> makeHostWindow();

// The profile applied, then the host's window made: what both hosts start with.
std::shared_ptr<ui::Window> profiledWindow(const ui::DeviceProfile& profile);

// The current clock's time, in seconds: when the hosts' pointer events happen.
double hostNow();

// One frame: lays the window out, then draws it at `scale` pixels per point (opaque, black where
// nothing is drawn) where it changed since the last. Lowers the redraw flag. The frame is the
// window's, valid until its next one; empty for a window of no area.
const img::Bitmap& renderFrame(ui::Window& window, double scale);

// Whether the screen must be drawn again now: something changed or an animation runs.
bool frameNeeded();

}  // namespace pellix::host
