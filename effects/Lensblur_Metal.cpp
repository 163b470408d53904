/*
 * Blurs a picture around a focus circle by feeding one picture source through a blur stage and
 * then a vignette stage. The source has to be set by generateFilteredTexture before configFilters
 * can build the chain, and the setters and updateFilterOnPoint adjust stages that exist only after
 * that. processFxlane captures the chain's output and hands it back to generateFilteredTexture as
 * the picture to blend in.
 */
#include "effects/Lensblur_Metal.hpp"

#include <cmath>

#include "foundation/SessionLog.hpp"
#include "platform/core/Console.hpp"

namespace pellix {

Lensblur_Metal::Lensblur_Metal(core::Size2D size) : FxlaneBlend_Metal(size) {}

void Lensblur_Metal::generateFilteredTexture(const img::ImagePtr& image) {
    // processFxlane comes back through here with the blurred result. Keeping the first source
    // means a second apply starts from the unblurred picture instead of adding blur to blur.
    if (!gpuPicture) gpuPicture = filters::PictureSource::make(image);
    FxlaneBlend_Metal::generateFilteredTexture(image);
}

void Lensblur_Metal::setFilterIntensityValue(float) { filterIntensity = 1.0f; }

void Lensblur_Metal::setBlurRediusInPixel(double radius) {
    // Before configFilters the radius is dropped, not stored, and each rebuild starts again at 0.
    if (blurFilter) blurFilter->setBlurRadiusInPixels(radius);
}

// A slider at 0.5 gives 0.5 * 100 * 0.7 = 35 pixels.
void Lensblur_Metal::updateBlurRedius(float value) { setBlurRediusInPixel(value * 100.0f * 0.7f); }

void Lensblur_Metal::setOuterBrightness(float value) {
    if (vignetteFilter) vignetteFilter->setOuterBrightness(-0.5f * value);
}

void Lensblur_Metal::setCircleRedius(double circleRadius, double excludeBlurRadius) {
    // Each radius is tested alone, so a caller can pass NaN for one to keep it and change the
    // other.
    if (!std::isnan(circleRadius)) CircleRadius = static_cast<float>(circleRadius);
    if (!std::isnan(excludeBlurRadius)) ExcludeBlurRadius = static_cast<float>(excludeBlurRadius);
}

void Lensblur_Metal::configFilters(const std::shared_ptr<filters::Input>& displayTarget) {
    if (!gpuPicture) {
        core::log("Lensblur_Metal: configFilters needs the picture first; the lens blur has no chain");
        return;
    }
    SessionLog log;
    log.startSession();
    // Without this a rebuild would leave the source feeding the old group as well as the new one.
    if (filterGroup) gpuPicture->removeTarget(filterGroup.get());
    const core::Size2D size = gpuPicture->outputImageSize();
    filterGroup = std::make_shared<filters::FilterGroup>();

    vignetteFilter = std::make_shared<JQVignetteFilter>();
    vignetteFilter->setVignetteColor({0.1f, 0.2f, 0.1f});
    vignetteFilter->setVignetteCenter({0.5, 0.5});
    vignetteFilter->setVignetteStart(0);
    vignetteFilter->setVignetteEnd(CircleRadius);
    vignetteFilter->setImageSize(size);
    filterGroup->addFilter(vignetteFilter);

    blurFilter = std::make_shared<JQGaussianSelectiveBlurFilter>();
    blurFilter->setBlurRadiusInPixels(0);
    blurFilter->setImageSize(size);
    filterGroup->addFilter(blurFilter);

    blurFilter->addTarget(vignetteFilter);
    filterGroup->setInitialFilters({blurFilter});
    filterGroup->setTerminalFilter(vignetteFilter);
    gpuPicture->addTarget(filterGroup);
    gpuPicture->processImage();
    if (displayTarget) vignetteFilter->addTarget(displayTarget);
    log.printLog("configFilters");
}

void Lensblur_Metal::updateFilterOnPoint(bool processPicture, core::Point2D point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;
    if (vignetteFilter) {
        vignetteFilter->setVignetteCenter(point);
        vignetteFilter->setVignetteStart(0);
        vignetteFilter->setVignetteEnd(CircleRadius);
    }
    if (blurFilter) {
        blurFilter->setExcludeCirclePoint(point);
        blurFilter->setExcludeCircleRadius(CircleRadius);
        blurFilter->setExcludeBlurSize(ExcludeBlurRadius);
    }
    // Without processPicture the new values wait in the stages until the next run.
    if (processPicture && gpuPicture) gpuPicture->processImage();
}

img::ImagePtr Lensblur_Metal::getProcessedFxlane() {
    if (!filterGroup || !gpuPicture) {
        core::log("Lensblur_Metal: the lens blur has no chain or no picture yet; nothing to apply");
        return nullptr;
    }
    // The capture has to be requested before the run, or the framework may reuse the framebuffer
    // before it is read.
    filterGroup->useNextFrameForImageCapture();
    gpuPicture->processImage();
    auto picture = filterGroup->imageFromCurrentFramebuffer(img::Orientation::up);
    if (!picture) core::log("Lensblur_Metal: the lens blur yielded no picture");
    return picture;
}

void Lensblur_Metal::processFxlane() {
    SessionLog log;
    log.startSession();
    if (auto picture = getProcessedFxlane()) generateFilteredTexture(picture);
    log.printLog("LensBlur");
}

}  // namespace pellix
