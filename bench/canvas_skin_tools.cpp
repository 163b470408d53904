// The canvas's skin tools end to end on a 2048 × 1536 photo, each against a reference in the same
// run:
//  - the lift of a heal stroke at zoom 4 over a 40-pixel blemish (inpainting of a crop around it, its
//    blur and grain, the blend through the mask, the mask cleared, the result kept) against the same
//    inpainting (Navier–Stokes, the heal's radius) over the whole photo; the 40-pixel dab is stamped
//    afresh each run;
//  - `applyAutoRetouch` with its skin mask made anew (segmentation, mask, blur, smoothing and the
//    blend through the mask) against dlib's face detection on the same photo.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "bench/BenchSupport.hpp"
#include "canvas/ScriptedCanvasHost.hpp"
#include "bench/PortraitPhoto.hpp"
#include "canvas/MetalCanvasView.hpp"
#include "effects/OpenCVUtils.hpp"
#include "face/FaceDetector.hpp"
#include "face/ImageSegmentationMLModel.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace {
using namespace pellix;

// A canvas on the photo with its face found, as the editor has it.
struct CanvasOnPhoto {
    CanvasOnPhoto() {
        const auto& photo = bench::portraitPicture();
        auto& manager = MaskManager::shared();
        manager.image = photo;
        manager.processImageWithCallback([] {});
        if (manager.faceCount() != 1) core::fatal("canvas skin tools bench: the portrait's face is not found");
        canvas = MetalCanvasView::make({{0, 0}, photo->size()});
        canvas->image = photo;
        canvas->canvasViewDelegate = host;
        canvas->layoutIfNeeded();
        if (!canvas->hasPicture()) core::fatal("canvas skin tools bench: no picture on the canvas");
        const auto& points = manager.landmarkList.front()->landmarks68();
        cheek = {(points[2].x + points[31].x) / 2, (points[2].y + points[31].y) / 2};
    }
    std::shared_ptr<ScriptedCanvasHost> host = std::make_shared<ScriptedCanvasHost>();
    std::shared_ptr<MetalCanvasView> canvas;
    core::Point2D cheek;
};

CanvasOnPhoto& onPhoto() {
    static CanvasOnPhoto c;
    return c;
}

struct HealStrokeEnd {
    HealStrokeEnd() {
        auto& c = *onPhoto().canvas;
        c.activateHeal();
        c.setZoomScale(4);
        c.brushShader()->setBrushScale(80);  // dabs of 40 pixels
    }
    void run() {
        auto& c = *onPhoto().canvas;
        const core::Point2D at{onPhoto().cheek.x, c.bounds().size.height - onPhoto().cheek.y};
        c.brushShader()->renderLineFromPoint(Point(at), Point(core::Point2D{at.x + 1, at.y}));
        c.inpaintStrokeEnded(*c.inpaintBlend());
        RenderingResources::shared().flushCommandQueue();
    }
};

struct WholeInpaint {
    cv::Mat bgr, painted, out;
    WholeInpaint() {
        cv::cvtColor(bench::portraitPhoto().mat(), bgr, cv::COLOR_BGRA2BGR);
        painted = cv::Mat::zeros(bgr.size(), CV_8U);
        const auto cheek = onPhoto().cheek;
        cv::circle(painted, {int(cheek.x), int(cheek.y)}, 20, cv::Scalar(255), cv::FILLED);
    }
    void run() {
        cv::inpaint(bgr, painted, out, OpenCVUtils::kInpaintRadius, cv::INPAINT_NS);
        benchmark::DoNotOptimize(out.data);
    }
};

void autoRetouchEndToEnd() {
    auto& c = *onPhoto().canvas;
    c.removeAutoRetouch();
    c.skinMaskedImage.reset();               // the skin mask made anew each run
    ImageSegmentationMLModel::memo().clear();  // and the network's work with it
    bool done = false;
    c.applyAutoRetouch([&](const img::ImagePtr& before) {
        if (!before) core::fatal("canvas skin tools bench: no retouch");
        done = true;
    });
    core::RunLoop::runUntil([&] { return done; }, 600);
    RenderingResources::shared().flushCommandQueue();
}

const bench::Registrar healStrokeEnd{{"heal_stroke_end", 1.0, [] { bench::fixture<HealStrokeEnd>().run(); },
                                      [] { bench::fixture<WholeInpaint>().run(); }}};
const bench::Registrar autoRetouchCanvas{{"auto_retouch_canvas", 2.0, autoRetouchEndToEnd, bench::detectWithDlibAtFullSize}};

}  // namespace
