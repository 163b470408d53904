// One touch event of the mask editor on a 2048 × 1536 photo shown at fit on a phone's canvas, with
// the sliders where the screen starts: the brush segment's dabs in the active mask, the tinted
// photo redrawn and shown, the circles moved and the loupe drawn; against a memcpy of the photo's
// bytes.
#include "bench/BenchSupport.hpp"
#include "bench/ByteCopy.hpp"
#include "bench/PortraitPhoto.hpp"
#include "face/EraseCanvasView.hpp"
#include "platform/core/Clock.hpp"
#include "platform/ui/Window.hpp"
#include "render/RenderingResources.hpp"

namespace {
using namespace pellix;

constexpr core::Size2D kPhoto{2048, 1536};

// A white ellipse over the lower middle of the photo, as a lip mask would lie.
img::ImagePtr lipMask() {
    img::Bitmap mask(static_cast<int>(kPhoto.width), static_cast<int>(kPhoto.height));
    mask.mat().setTo(cv::Scalar(0, 0, 0, 255));
    cv::ellipse(mask.mat(), {1024, 1100}, {260, 90}, 0, 0, 360, cv::Scalar::all(255), cv::FILLED);
    return img::Image::make(std::move(mask));
}

struct BrushFrame {
    BrushFrame() {
        window->setSafeAreaInsets({});
        canvas->image = canvas->previewImage = img::Image::make(bench::portraitPhoto());
        canvas->maskImage1 = lipMask();
        window->addSubview(canvas);
        window->layoutIfNeeded();
        window->sendTouches({{1, ui::TouchPhase::began, finger}}, now());
        for (int i = 0; i < 4; ++i) frame();  // the pan has begun and paints
    }

    // The finger moves 8 points, back and forth across the middle of the canvas.
    void frame() {
        finger.x += step;
        if (finger.x > 300 || finger.x < 90) step = -step;
        window->sendTouches({{1, ui::TouchPhase::moved, finger}}, now());
        RenderingResources::shared().flushCommandQueue();
    }

    double now() { return time += 1.0 / 60; }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(core::Rect2D{{0, 0}, {390, 598}});
    std::shared_ptr<EraseCanvasView> canvas = std::make_shared<EraseCanvasView>(core::Rect2D{{0, 0}, {390, 598}});
    core::Point2D finger{120, 330};
    double step = 8, time = 0;
};

BrushFrame& brushFrame() {
    static BrushFrame instance;
    return instance;
}

const bench::Registrar registrar{
    {"mask_brush_frame", 3.0, [] { brushFrame().frame(); }, bench::copying(bench::kPictureBytes)}};

}  // namespace
