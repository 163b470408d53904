// The framework's 70-pixel Gaussian blur of the 2048 × 1536 portrait photo, against OpenCV's
// Gaussian blur with the same sigma on the same picture.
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
        source = filters::PictureSource::make(img::Image::make(bench::portraitPhoto()));
        blur = std::make_shared<filters::GaussianBlurFilter>();
        blur->setBlurRadiusInPixels(kRadius);
        source->addTarget(blur);
        reference = cv::Mat(bench::portraitPhoto().mat().size(), CV_8UC4);
    }
    void ours() {
        blur->useNextFrameForImageCapture();
        source->processImage();
        if (!blur->imageFromCurrentFramebuffer()) core::fatal("the blur made no picture");
    }
    void opencv() {
        cv::GaussianBlur(bench::portraitPhoto().mat(), reference, cv::Size(0, 0), kRadius, kRadius, cv::BORDER_REPLICATE);
    }
    std::shared_ptr<filters::PictureSource> source;
    std::shared_ptr<filters::GaussianBlurFilter> blur;
    cv::Mat reference;
};

Blur& blur() {
    static Blur instance;
    return instance;
}

const bench::Registrar registrar{{"gaussian_blur_70", 1.0, [] { blur().ours(); }, [] { blur().opencv(); }}};

}  // namespace
