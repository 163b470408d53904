// One frame of a pinch on the editing canvas: a 2048 × 1536 photo in the canvas host on a
// phone-sized window, two fingers moving apart or together by a step, the zoom following them, and
// the window composited at the phone's scale; against a copy of that window's framebuffer bytes.
// Analytics are off.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.hpp"
#include "bench/PortraitPhoto.hpp"
#include "bench/WindowFrame.hpp"
#include "canvas/GLCanvasContainerView.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/host/HostWindow.hpp"

namespace {
using namespace pellix;

const ui::DeviceProfile profile = ui::DeviceProfile::phone();

struct PinchOnCanvas {
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>(100);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<GLCanvasContainerView> host;
    const core::Point2D centre{profile.screenSize.width / 2, 400};
    double spread = 120, step = 6;

    PinchOnCanvas() {
        bench::recordNoAnalytics();
        window = bench::screenWindow(profile, clock);
        const double top = profile.safeAreaInsets.top + 44;
        const core::Rect2D frame{{0, top}, {profile.screenSize.width, profile.screenSize.height - top - 184}};
        host = GLCanvasContainerView::loadFromNib(frame);
        host->setEditingImage(img::Image::make(bench::portraitPhoto()), nullptr, true);
        host->setScrollViewFrame({{0, 0}, frame.size});
        window->addSubview(host);
        host::renderFrame(*window, profile.scale);  // the canvas loads its picture
        core::RunLoop::runUntilIdle();
        send(ui::TouchPhase::began);
    }

    void send(ui::TouchPhase phase) {
        window->sendTouches({{1, phase, {centre.x - spread / 2, centre.y}}, {2, phase, {centre.x + spread / 2, centre.y}}},
                            clock->now());
    }

    // The fingers go apart to 300 points and back to 120, one step a frame.
    void frame() {
        if (spread + step > 300 || spread + step < 120) step = -step;
        spread += step;
        clock->advance(1.0 / 60);
        send(ui::TouchPhase::moved);
        const img::Bitmap shown = host::renderFrame(*window, profile.scale);
        benchmark::DoNotOptimize(shown.row(shown.height() / 2)[0]);
    }
};

PinchOnCanvas& pinch() {
    static PinchOnCanvas instance;
    return instance;
}

const bench::Registrar registrar{{"zoom_frame", 8, [] { pinch().frame(); }, bench::copyingFramebuffer(profile)}};

}  // namespace
