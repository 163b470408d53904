#pragma once
// What the window benchmarks share: a screen-sized window on the benchmark's manual clock, one
// frame of it drawn as the window redraws it, and their reference, a copy of its framebuffer's bytes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/ByteCopy.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/DeviceProfile.hpp"
#include "platform/ui/FrameRenderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "services/AnalyticConfig.hpp"

namespace pellix::bench {

// The profile made the device's, `clock` the current clock, and a window the size of the screen.
inline std::shared_ptr<ui::Window> screenWindow(const ui::DeviceProfile& profile,
                                                std::shared_ptr<core::ManualClock> clock) {
    core::Clock::setCurrent(std::move(clock));
    ui::Device::current().applyProfile(profile);
    return std::make_shared<ui::Window>(core::Rect2D{{0, 0}, profile.screenSize});
}

// A development build: what the benchmark's touches do records no analytics in the user's folder.
inline void recordNoAnalytics() {
    AnalyticBuildSettings build = AnalyticConfig::buildSettings();
    build.simulatorBuild = true;
    AnalyticConfig::setBuildSettings(build);
}

// One frame: the window laid out and drawn at `scale` over its last frame, where it changed, as
// the host draws it; a pixel of it is kept so the drawing is not optimised away.
inline void drawFrame(ui::Window& window, double scale) {
    window.layoutIfNeeded();
    const img::Bitmap* pixels = window.frames().render(window, scale);
    benchmark::DoNotOptimize(pixels ? pixels->row(0)[0] : 0);
}

// One frame of a window showing a movie of 24 frames a second: the clock moves on by a frame, what
// that makes due runs, and the frame is drawn.
inline void drawNextMovieFrame(ui::Window& window, core::ManualClock& clock, double scale) {
    clock.advance(1.0 / 24);
    core::RunLoop::runUntilIdle();
    drawFrame(window, scale);
}

// The bytes of a framebuffer of `points` at `scale` pixels a point.
inline std::size_t framebufferBytes(core::Size2D points, double scale) {
    return static_cast<std::size_t>(points.width * scale) * static_cast<std::size_t>(points.height * scale) * 4;
}

// The window benchmarks' reference: a copy of the screen's framebuffer bytes.
inline std::function<void()> copyingFramebuffer(const ui::DeviceProfile& profile) {
    return copying(framebufferBytes(profile.screenSize, profile.scale));
}

}  // namespace pellix::bench
