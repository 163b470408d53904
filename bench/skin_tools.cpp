// The skin tools on a 2048 × 1536 photo, each against a reference in the same run: the automatic
// retouch (skin smoothing, its blend and the skin-mask step) against OpenCV's bilateral filter.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "bench/BenchSupport.hpp"
#include "bench/PortraitPhoto.hpp"
#include "effects/AutoRetouchBlend_Metal.hpp"
#include "effects/ModifiedRetouchDrawer_Metal.hpp"

namespace {
using namespace pellix;

constexpr core::Size2D kCanvas{2048, 1536};

img::ImagePtr photo() {
    static const img::ImagePtr picture = img::Image::make(bench::portraitPhoto());
    return picture;
}

// A skin mask of the photo's size: white over the middle, as the automatic retouch receives it.
img::ImagePtr skinMask() {
    static const img::ImagePtr mask = [] {
        cv::Mat grey = cv::Mat::zeros(int(kCanvas.height), int(kCanvas.width), CV_8U);
        cv::ellipse(grey, {1024, 600}, {300, 400}, 0, 0, 360, cv::Scalar(255), cv::FILLED);
        cv::GaussianBlur(grey, grey, {0, 0}, 20);
        cv::Mat bgra;
        cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
        return img::Image::make(img::Bitmap(bgra));
    }();
    return mask;
}

struct AutoRetouchRun {
    AutoRetouchRun() {
        pass = MetalShader::make<AutoRetouchBlend_Metal>(kCanvas);
        drawer = MetalShader::make<ModifiedRetouchDrawer_Metal>(kCanvas);
        canvas = RenderingResources::shared().getTextureFrom(photo());
        mask = RenderingResources::shared().getTextureFrom(skinMask());
        target = RenderingResources::shared().getTextureOf(kCanvas);
    }
    void run() {
        auto& resources = RenderingResources::shared();
        pass->generateFilteredTexture(photo());
        pass->setFilterIntensityValue(0.79f);
        pass->drawWithTexture(canvas, nullptr);
        drawer->applyModifiedRetouchFrom(canvas, mask, pass->blenedTexture(), target);
        resources.flushCommandQueue();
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

template <class T>
T& instance() {
    static T t;
    return t;
}

const bench::Registrar autoRetouch{{"auto_retouch", 0.5, [] { instance<AutoRetouchRun>().run(); },
                                    [] { instance<Bilateral>().run(); }}};

}  // namespace
