// The skin tools on a 2048 × 1536 photo, each against a reference in the same run:
//  - the automatic skin mask of the portrait's face, its foreground included, against dlib's face
//    detector on the full photo;
//  - the automatic retouch (skin smoothing, its blend and the skin-mask step) against OpenCV's
//    bilateral filter;
//  - healing a 40-pixel blemish as the heal brush does at zoom 4 and more (inpainting a crop around
//    it, then the 5-pixel blur and grain, given the stroke's bounds, into the pass's healed picture)
//    against the same inpainting (Navier–Stokes, the heal's radius) over the whole photo.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "bench/BenchSupport.hpp"
#include "bench/PortraitPhoto.hpp"
#include "effects/AutoRetouchBlend_Metal.hpp"
#include "effects/InpaintBlend_Metal.hpp"
#include "effects/ModifiedRetouchDrawer_Metal.hpp"
#include "effects/OpenCVUtils.hpp"
#include "face/FaceDetector.hpp"
#include "face/ImageSegmentationMLModel.hpp"
#include "face/MaskGenerator.hpp"

namespace {
using namespace pellix;

constexpr core::Size2D kCanvas{2048, 1536};

const img::ImagePtr& photo() { return bench::portraitPicture(); }

const std::vector<FaceLandMarkPtr>& faces() {
    static const std::vector<FaceLandMarkPtr> found = [] {
        std::vector<FaceLandMarkPtr> all;
        FaceDetector::detectFaceFrom(*photo(), [&](const std::vector<FaceLandMarkPtr>& f) { all = f; });
        if (all.size() != 1) core::fatal("skin tools bench: the portrait's face is not found");
        return all;
    }();
    return found;
}

// A skin mask of the photo's size: white over the face, as the automatic retouch receives it.
img::ImagePtr skinMask() {
    static const img::ImagePtr mask = [] {
        cv::Mat grey = cv::Mat::zeros(int(kCanvas.height), int(kCanvas.width), CV_8U);
        const core::Rect2D box = faces().front()->getBoundingBox();
        cv::ellipse(grey, {int(box.midX()), int(box.midY())}, {int(box.width()), int(box.height() * 0.7)}, 0, 0, 360,
                    cv::Scalar(255), cv::FILLED);
        cv::GaussianBlur(grey, grey, {0, 0}, 20);
        cv::Mat bgra;
        cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
        return img::Image::make(img::Bitmap(bgra));
    }();
    return mask;
}

void skinMaskOfTheFace() {
    // Each run is a new analysis: nothing of the last run's network work is reused.
    ImageSegmentationMLModel::memo().clear();
    img::ImagePtr foreground;
    ImageSegmentationMLModel().predictWith(photo(), faces(), [&](const img::ImagePtr& f) { foreground = f; });
    const auto skin = MaskGenerator(faces(), {{0, 0}, kCanvas}, photo()).generateFaceMaskFromFromForeground(foreground);
    if (!skin) core::fatal("skin tools bench: no skin mask");
}

struct AutoRetouchRun {
    AutoRetouchRun() {
        auto& resources = RenderingResources::shared();
        pass = MetalShader::make<AutoRetouchBlend_Metal>(kCanvas);
        drawer = MetalShader::make<ModifiedRetouchDrawer_Metal>(kCanvas);
        canvas = resources.getTextureFrom(photo());
        mask = resources.getTextureFrom(skinMask());
        target = resources.getTextureOf(kCanvas);
    }
    void run() {
        pass->generateFilteredTexture(photo());
        pass->setFilterIntensityValue(0.79f);
        pass->drawWithTexture(canvas, nullptr);
        drawer->applyModifiedRetouchFrom(canvas, mask, pass->blenedTexture(), target);
        RenderingResources::shared().flushCommandQueue();
    }
    std::shared_ptr<AutoRetouchBlend_Metal> pass;
    std::shared_ptr<ModifiedRetouchDrawer_Metal> drawer;
    gpu::TexturePtr canvas, mask, target;
};

struct Bilateral {
    cv::Mat bgr, out;
    Bilateral() { cv::cvtColor(bench::portraitPhoto().mat(), bgr, cv::COLOR_BGRA2BGR); }
    void run() {
        cv::bilateralFilter(bgr, out, 9, 75, 75);
        benchmark::DoNotOptimize(out.data);
    }
};

// A 40-pixel dark spot painted on the left cheek, as the heal brush's mask.
struct Blemish {
    cv::Point centre;
    img::ImagePtr mask;
    core::Rect2D stroke;
    Blemish() {
        const auto& cheek = faces().front()->landmarks68();
        centre = cv::Point(int((cheek[2].x + cheek[31].x) / 2), int((cheek[2].y + cheek[31].y) / 2));
        cv::Mat painted = cv::Mat::zeros(int(kCanvas.height), int(kCanvas.width), CV_8UC4);
        cv::circle(painted, centre, 20, cv::Scalar(255, 255, 0, 255), cv::FILLED);
        mask = img::Image::make(img::Bitmap(painted));
        stroke = {{centre.x - 21.0, centre.y - 21.0}, {42, 42}};
    }
};

Blemish& blemish() {
    static Blemish b;
    return b;
}

struct HealRun {
    HealRun() : pass(MetalShader::make<InpaintBlend_Metal>(kCanvas)) {}
    void run() {
        const auto patch = OpenCVUtils::healedPatch(*photo(), *blemish().mask, blemish().stroke, 5);
        if (!patch) core::fatal("skin tools bench: nothing healed");
        pass->setInpaintPatch(*patch);
    }
    std::shared_ptr<InpaintBlend_Metal> pass;
};

struct WholeInpaint {
    cv::Mat bgr, painted, out;
    WholeInpaint() {
        cv::cvtColor(bench::portraitPhoto().mat(), bgr, cv::COLOR_BGRA2BGR);
        cv::cvtColor(blemish().mask->pixels()->mat(), painted, cv::COLOR_BGRA2GRAY);
    }
    void run() {
        cv::inpaint(bgr, painted, out, OpenCVUtils::kInpaintRadius, cv::INPAINT_NS);
        benchmark::DoNotOptimize(out.data);
    }
};

const bench::Registrar skinMaskCase{{"skin_mask", 1.0, skinMaskOfTheFace, bench::detectWithDlibAtFullSize}};
const bench::Registrar autoRetouch{{"auto_retouch", 0.5, [] { bench::fixture<AutoRetouchRun>().run(); },
                                    [] { bench::fixture<Bilateral>().run(); }}};
const bench::Registrar healSpot{{"heal_spot", 1.0, [] { bench::fixture<HealRun>().run(); },
                                 [] { bench::fixture<WholeInpaint>().run(); }}};

}  // namespace
