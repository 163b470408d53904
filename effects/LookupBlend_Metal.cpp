#include "effects/LookupBlend_Metal.hpp"

#include "foundation/ImageHelpers.hpp"
#include "foundation/SessionLog.hpp"
#include "platform/core/Console.hpp"
#include "platform/filters/PictureSource.hpp"
#include "platform/filters/ProcessingQueue.hpp"

namespace pellix {

LookupBlend_Metal::LookupBlend_Metal(core::Size2D size)
    : LookupBlend_Metal(size, "commonBlend_vertex", "fxlaneBlend_fragment") {}

LookupBlend_Metal::LookupBlend_Metal(core::Size2D size, std::string vertexFunction, std::string fragmentFunction)
    : FxlaneBlend_Metal(size, std::move(vertexFunction), std::move(fragmentFunction)),
      lookupFilter(std::make_shared<filters::LookupFilter>()) {}

void LookupBlend_Metal::generateFilteredTexture(const img::ImagePtr& image, const img::ImagePtr& lookup) {
    SessionLog log;
    log.startSession();
    auto picture = filters::PictureSource::make(image);
    if (!picture) {
        core::log("LookupBlend_Metal: no picture to colour; the filtered picture stays as it was");
        return;
    }
    auto table = filters::PictureSource::make(lookup);
    if (!table) {
        core::log("LookupBlend_Metal: no lookup picture; the picture stays unchanged");
        FxlaneBlend_Metal::generateFilteredTexture(image);
        return;
    }
    gpu::TexturePtr target = textureToDrawInto(picture->outputImageSize());
    img::ImagePtr result;
    // One trip to the processing queue for the whole run: each of its steps would otherwise make
    // one, and a trip is a thread woken and waited for.
    filters::ProcessingQueue::runSynchronously([&] {
        picture->addTarget(lookupFilter, 0);
        table->addTarget(lookupFilter, 1);
        lookupFilter->useNextFrameForImageCapture();
        lookupFilter->renderNextFrameInto(filters::Framebuffer::over(
            img::Bitmap(cv::Mat(target->height(), target->width(), CV_8UC4, target->data(), target->bytesPerRow())), target));
        picture->processImage();
        table->processImage();
        result = lookupFilter->imageFromCurrentFramebuffer();
    });
    log.printLog("LookUp Filter");
    log.startSession();
    if (result && result->pixels()) result = img::Image::make(result->pixels(), result->scale(), img::Orientation::up);
    log.printLog("LookUp Filter");
    // Drawn straight into the texture (not so when the lookup picture was refused, when it is
    // let go so that the picture can be copied into it).
    if (result && result->pixels() && result->pixels()->row(0) == target->data()) filteredTexture = target;
    target.reset();
    generateFilteredTexture(result);
    // The filter's frame would keep the texture from being drawn into again next time.
    lookupFilter->removeOutputFramebuffer();
}

gpu::TexturePtr LookupBlend_Metal::textureToDrawInto(core::Size2D size) const {
    const bool reusable = filteredTexture && filteredTexture.use_count() == 1 &&
                          filteredTexture->width() == static_cast<int>(size.width) &&
                          filteredTexture->height() == static_cast<int>(size.height);
    return reusable ? filteredTexture : resources->getTextureOf(size);
}

void LookupBlend_Metal::generateFilteredTexture(const img::ImagePtr& image, const std::optional<std::string>& lookupName) {
    const img::ImagePtr lookup = lookupName ? zvr_imageWithName(*lookupName) : nullptr;
    if (lookupName && !lookup) core::log("LookupBlend_Metal: the bundle has no lookup picture \"" + *lookupName + "\"");
    generateFilteredTexture(image, lookup);
}

}  // namespace pellix
