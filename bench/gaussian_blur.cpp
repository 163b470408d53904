// The framework's 70-pixel Gaussian blur of the 2048 × 1536 portrait photo, against OpenCV's
// Gaussian blur with the same sigma on the same picture. The blur keeps its result while its input
// frame stays the same, so the photo comes from two sources in turn: each run blurs anew.
#include <opencv2/imgproc.hpp>

#include "bench/BenchSupport.hpp"
#include "bench/PortraitPhoto.hpp"
#include "platform/filters/GaussianBlurFilter.hpp"
#include "platform/filters/PictureSource.hpp"

namespace {
using namespace pellix;

constexpr double kRadius = 70;

struct Blur {
    Blur() {
        blur = std::make_shared<filters::GaussianBlurFilter>();
        blur->setBlurRadiusInPixels(kRadius);
        for (auto& source : sources) {
            source = filters::PictureSource::make(img::Image::make(bench::portraitPhoto()));
            source->addTarget(blur);
        }
        reference = cv::Mat(bench::portraitPhoto().mat().size(), CV_8UC4);
    }
    void ours() {
        blur->useNextFrameForImageCapture();
        sources[++runs % 2]->processImage();
        if (!blur->imageFromCurrentFramebuffer()) core::fatal("the blur made no picture");
    }
    void opencv() {
        cv::GaussianBlur(bench::portraitPhoto().mat(), reference, cv::Size(0, 0), kRadius, kRadius, cv::BORDER_REPLICATE);
    }
    std::shared_ptr<filters::PictureSource> sources[2];
    unsigned runs = 0;
    std::shared_ptr<filters::GaussianBlurFilter> blur;
    cv::Mat reference;
};

Blur& blur() {
    static Blur instance;
    return instance;
}

const bench::Registrar registrar{{"gaussian_blur_70", 1.0, [] { blur().ours(); }, [] { blur().opencv(); }}};

}  // namespace
