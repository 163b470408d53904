/*
 * Smooths the incoming picture first and lets the base class build its filtered texture from the
 * result, never from the unsmoothed picture.
 */
#include "effects/AutoRetouchBlend_Metal.hpp"

#include "effects/QXFxlaneHighPassSkinSmoothingFilter.hpp"
#include "platform/core/Console.hpp"
#include "platform/filters/PictureSource.hpp"

namespace pellix {

void AutoRetouchBlend_Metal::generateFilteredTexture(const img::ImagePtr& image) {
    // A new filter is made for each call, so no filter settings carry over between pictures.
    auto smoothing = std::make_shared<QXFxlaneHighPassSkinSmoothingFilter>();
    smoothing->setAmount(kAmount);
    const img::ImagePtr smoothed = filters::PictureSource::filtered(image, smoothing);
    if (!smoothed) {
        core::log("AutoRetouchBlend_Metal: no picture to smooth; the smoothed picture stays as it was");
        return;
    }
    FxlaneBlend_Metal::generateFilteredTexture(smoothed);
}

}  // namespace pellix
