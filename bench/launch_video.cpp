// launch_video_frame: one frame of the launch video screen on a phone-sized window, the clip's
// next frame decoded included, against a copy of the framebuffer's bytes. The clock runs on by a
// frame each time, so the frames measured are the main clip's, then the loop's, round after round.
#include "app/VideoLaunchScreenVC.hpp"
#include "bench/BenchSupport.hpp"
#include "bench/ScratchRoot.hpp"
#include "bench/WindowFrame.hpp"
#include "platform/core/Fatal.hpp"

namespace {
using namespace pellix;

const ui::DeviceProfile profile = ui::DeviceProfile::phone();

struct LaunchScreenWindow {
    bench::ScratchRoot root{"pellix-bench-launch"};
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>(100);
    std::shared_ptr<ui::Window> window;

    LaunchScreenWindow() {
        window = bench::screenWindow(profile, clock);
        const auto clips = LaunchClips::bundled();
        if (!std::filesystem::is_regular_file(clips.main)) core::fatal("no launch clip: build the clips first");
        window->setRootViewController(std::make_shared<VideoLaunchScreenVC>(clips));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        ui::Compositor::render(*window, profile.scale);  // pictures are prepared once, as on screen
    }

    void draw() { bench::drawNextMovieFrame(*window, *clock, profile.scale); }
};

LaunchScreenWindow& launchScreen() {
    static LaunchScreenWindow s;
    return s;
}

const bench::Registrar frame{{"launch_video_frame", 8, [] { launchScreen().draw(); }, bench::copyingFramebuffer(profile)}};

}  // namespace
