// The editing canvas at 2048 × 1536 as the editor drives it, through the view layer, on the lookup
// filter's pass: one 100-point stroke segment under the finger (stamp, blend through the mask,
// show) with the brush of the zoom that fits a phone's screen (dabs of about 200 pixels), one
// slider event to the shown frame, and one undo of a brushed step twenty steps deep; each against
// a memcpy of one picture. Also the memory twenty undo steps hold, over one picture's bytes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>

#include "bench/BenchSupport.hpp"
#include "canvas/ScriptedCanvasHost.hpp"
#include "bench/ByteCopy.hpp"
#include "bench/PortraitPhoto.hpp"
#include "canvas/MetalCanvasView.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Window.hpp"

namespace {
using namespace pellix;

constexpr int kWidth = 2048, kHeight = 1536;
using bench::kPictureBytes;

std::size_t heldBytes() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The lookup filter of the bundled catalogue, started as the editor starts it.
void startLookup(MetalCanvasView& canvas) {
    const auto file = core::Bundle::path("content/server/Filters/03.B&W/lookup02.png");
    if (!file) core::fatal("the bundle has no lookup picture");
    auto lookup = img::Image::load(*file);
    if (!lookup) core::fatal(lookup.error());
    canvas.applyLookupFilter(*lookup, Tune::createTune(1, 0, 1));
    canvas.brushShader()->setBrushDrawnTextureIntensity(0.8f);
    core::RunLoop::runUntilIdle();
}

// The canvas of the enlarged portrait in a window, at the zoom that fits a phone's screen.
struct Canvas {
    Canvas() {
        canvas = MetalCanvasView::make({{0, 0}, {kWidth, kHeight}});
        canvas->image = img::Image::make(bench::portraitPhoto());
        canvas->canvasViewDelegate = host;
        window->addSubview(canvas);
        window->layoutIfNeeded();
        canvas->setZoomScale(390.0 / kWidth);
        startLookup(*canvas);
    }
    void touch(ui::TouchPhase phase, core::Point2D p) { window->sendTouches({{1, phase, p}}, 0); }
    void stroke(core::Point2D from, core::Point2D to) {
        touch(ui::TouchPhase::began, from);
        for (int i = 1; i <= 3; ++i)
            touch(ui::TouchPhase::moved, {from.x + (to.x - from.x) * i / 3, from.y + (to.y - from.y) * i / 3});
        touch(ui::TouchPhase::ended, to);
        core::RunLoop::runUntilIdle();
    }

    std::shared_ptr<ScriptedCanvasHost> host = std::make_shared<ScriptedCanvasHost>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(core::Rect2D{{0, 0}, {kWidth, kHeight}});
    std::shared_ptr<MetalCanvasView> canvas;
};

// A stroke that goes on, to and fro: every call is one 100-point segment of it.
void strokeSegment() {
    static Canvas c;
    static bool down = false;
    static int step = 0;
    if (!down) {
        c.touch(ui::TouchPhase::began, {1000, 700});
        down = true;
    }
    c.touch(ui::TouchPhase::moved, {++step % 2 ? 1100.0 : 1000.0, 700});
}

void sliderEvent() {
    static Canvas c;
    static int step = 0;
    c.canvas->setSliderValue(0.3 + 0.1 * (++step % 5));
}

// Twenty brushed steps; each call undoes the newest and redoes it, so half a call is one undo.
struct TwentySteps {
    TwentySteps() {
        c.stroke({100, 100}, {200, 200});  // the undo manager and its first picture made
        c.canvas->discardChanges();
        startLookup(*c.canvas);
        const std::size_t before = heldBytes();
        for (int k = 0; k < 20; ++k) c.stroke({100.0 + 90 * k, 200.0 + 50 * k}, {180.0 + 90 * k, 260.0 + 50 * k});
        memoryRatio = double(heldBytes() - before) / kPictureBytes;
    }
    ~TwentySteps() { std::printf("RATIO canvas_undo_memory %.3f target 25.00\n", memoryRatio); }
    Canvas c;
    double memoryRatio = 0;
};

void undoAndRedo() {
    static TwentySteps steps;
    steps.c.canvas->undo();
    steps.c.canvas->redo();
}

const bench::Registrar stroke{{"canvas_stroke", 4.0, strokeSegment, bench::copying(kPictureBytes)}};
const bench::Registrar slider{{"canvas_slider", 3.0, sliderEvent, bench::copying(kPictureBytes)}};
// An undo and a redo against two copies.
const bench::Registrar undo{{"canvas_undo", 6.0, undoAndRedo, [copy = bench::copying(kPictureBytes)] {
                                 copy();
                                 copy();
                             }}};

}  // namespace
