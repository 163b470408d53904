// The editing screen on a phone-sized window with a 2048 × 1536 portrait.
// editor_open: the picker's route to the first frame shown (project created, faces found, the
// screen built and drawn) against dlib's face detector alone on the same picture.
// editor_tool_switch: a tool chosen in the menu (the open one cancelled, the reshape tool tapped)
// to the canvas's first frame with it, against a memcpy of the picture's bytes (the window's frame
// is composited on the next turn of the host, as for any change). Analytics are off.
#include <filesystem>

#include "app/EditorRouteInfo.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "bench/BenchSupport.hpp"
#include "bench/ScratchRoot.hpp"
#include "bench/WindowFrame.hpp"
#include "bench/ByteCopy.hpp"
#include "bench/PortraitPhoto.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"
#include "projects/PictureFileWriter.hpp"

namespace {
using namespace pellix;

const ui::DeviceProfile profile = ui::DeviceProfile::phone();

struct Editor {
    bench::ScratchRoot root{"pellix-bench-editor"};  // projects and pictures go to a scratch folder
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>(100);
    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<MakeupEditingViewController> screen;
    img::ImagePtr photo = img::Image::make(bench::portraitPhoto());
    bool reshapeOpen = false;

    Editor() {
        bench::recordNoAnalytics();
        core::Clock::setCurrent(clock);
        host = std::make_unique<host::HeadlessHost>(profile);
        host->launch();
        navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        host->window().setRootViewController(navigation);
        open();  // the models and catalogues are read once, before the timings
        if (MaskManager::shared().faceCount() != 1) core::fatal("editor bench: the portrait's face is not found");
    }

    void settle() {
        core::RunLoop::runUntilIdle();
        host->window().layoutIfNeeded();
    }
    void frame() { benchmarkSink = host::renderFrame(host->window(), profile.scale).row(0)[0]; }

    void open() {
        if (screen) {
            navigation->popToRootViewController(false);
            screen.reset();
            PictureFileWriter::shared().flush();
            settle();
        }
        EditorRouteInfo route;
        route.media = photo;
        auto opened = EditorRouter::routingViewController(*navigation, route);
        if (!opened) core::fatal("editor bench: " + opened.error());
        screen = opened.value();
        settle();
        frame();
        reshapeOpen = false;
    }

    void switchTool() {
        MenuBar& menu = *screen->menuBar;
        if (reshapeOpen) menu.btnCancel(nullptr);
        clock->advance(1);  // the last switch's animations have ended
        settle();
        auto& strip = *menu.faceToolCollection();
        const auto& items = *strip.arrSecondaryMenuItem();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i]->type != std::optional<Tool>(Tool::Reshape)) continue;
            auto cell = strip.cellForItem({0, static_cast<int>(i)});
            const core::Point2D at = cell->convertPointTo({cell->bounds().midX(), cell->bounds().midY()}, nullptr);
            host->tap(at);
        }
        settle();
        benchmarkSink = static_cast<int>(screen->canvasView->canvas().presentedFrames().value_or(0));
        reshapeOpen = true;
    }
    static inline volatile int benchmarkSink = 0;
};

Editor& editor() {
    static Editor e;
    return e;
}

const bench::Registrar opening{{"editor_open", 2.5, [] { editor().open(); }, bench::detectWithDlibAtFullSize}};
const bench::Registrar switching{{"editor_tool_switch", 6.0, [] { editor().switchTool(); }, bench::copying(bench::kPictureBytes)}};

}  // namespace
