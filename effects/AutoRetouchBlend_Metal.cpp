#include "effects/AutoRetouchBlend_Metal.hpp"

#include "effects/QXFxlaneHighPassSkinSmoothingFilter.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/filters/PictureSource.hpp"

namespace pellix {

void AutoRetouchBlend_Metal::generateFilteredTexture(const img::ImagePtr& image) {
    auto source = filters::PictureSource::make(image);
    if (!source) {
        core::log("AutoRetouchBlend_Metal: no picture to smooth; the smoothed picture stays as it was");
        return;
    }
    auto smoothing = std::make_shared<QXFxlaneHighPassSkinSmoothingFilter>();
    smoothing->setAmount(kAmount);
    source->removeAllTargets();
    source->addTarget(smoothing);
    smoothing->useNextFrameForImageCapture();
    source->processImage();
    const img::ImagePtr smoothed = smoothing->imageFromCurrentFramebuffer(img::Orientation::up);
    if (!smoothed) core::fatal("AutoRetouchBlend_Metal: skin smoothing gave no picture");
    FxlaneBlend_Metal::generateFilteredTexture(smoothed);
}

}  // namespace pellix
