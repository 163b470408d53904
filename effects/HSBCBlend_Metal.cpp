/*
 * Runs a picture through seven chained colour filters and stores the result for blending.
 * generateFilteredTexture supplies the source picture, configFilters builds the chain and attaches
 * it, the tune calls set values and rerun it, and processFxlane reads the result back as the
 * filtered texture. That order matters, because configFilters attaches the source only if it is
 * already there.
 */
#include "effects/HSBCBlend_Metal.hpp"

#include <algorithm>
#include <cmath>

#include "foundation/GPUTuneCreator.hpp"
#include "foundation/SessionLog.hpp"
#include "platform/core/Console.hpp"

namespace pellix {
namespace {

TunePtr firstTune() { return GPUTuneCreator::CreateTunes().front(); }

}  // namespace

HSBCBlend_Metal::HSBCBlend_Metal(core::Size2D size, std::string vertexFunction, std::string fragmentFunction)
    : FxlaneBlend_Metal(size, std::move(vertexFunction), std::move(fragmentFunction)), selectedTune(firstTune()) {}

void HSBCBlend_Metal::generateFilteredTexture(const img::ImagePtr& image) {
    // Made only while there is none. Results that processFxlane sends back here replace the
    // texture but not the source, so adjustments start from the same picture each time and do not
    // pile up.
    if (!gpuPicture) gpuPicture = filters::PictureSource::make(image);
    FxlaneBlend_Metal::generateFilteredTexture(image);
}

void HSBCBlend_Metal::setFilterIntensityValue(float) {
    // The argument is unused: the blend shows the filtered picture in full, and the strength comes
    // from the tunes' values.
    filterIntensity = 1.0f;
    applyTune(selectedTune ? selectedTune : firstTune());
}

void HSBCBlend_Metal::configFilters(const std::shared_ptr<filters::Input>& displayTarget) {
    SessionLog log;
    log.startSession();
    selectedTune = firstTune();
    // The old group is detached first, or the source would keep it as a target alongside the new
    // one.
    if (gpuPicture && filterGroup) gpuPicture->removeTarget(filterGroup.get());
    filterGroup = std::make_shared<filters::FilterGroup>();
    brightnessFilter = std::make_shared<filters::BrightnessFilter>();
    saturationFilter = std::make_shared<filters::SaturationFilter>();
    contrastFilter = std::make_shared<filters::ContrastFilter>();
    hueFilter = std::make_shared<filters::HueFilter>();
    sharpenFilter = std::make_shared<filters::SharpenFilter>();
    warmifyFilter = std::make_shared<filters::WhiteBalanceFilter>();
    rgbFilter = std::make_shared<filters::RGBFilter>();

    const std::vector<std::shared_ptr<filters::Filter>> chain{brightnessFilter, saturationFilter, hueFilter,
                                                              warmifyFilter,    rgbFilter,        sharpenFilter,
                                                              contrastFilter};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        filterGroup->addFilter(chain[i]);
        if (i + 1 < chain.size()) chain[i]->addTarget(chain[i + 1]);
    }
    if (displayTarget) contrastFilter->addTarget(displayTarget);
    filterGroup->setInitialFilters({brightnessFilter});
    filterGroup->setTerminalFilter(contrastFilter);
    // Needs the group and filters made above, and sets their defaults before the first run below.
    resetFilters();
    if (gpuPicture) {
        gpuPicture->addTarget(filterGroup);
        gpuPicture->processImage();
    }
    log.printLog("configFilters");
}

// Uses the filters without a check, so applyTune and resetFilters first make sure filterGroup
// exists; configFilters makes them together. An unknown ID changes nothing.
void HSBCBlend_Metal::setParameter(std::int64_t tuneID, float value) {
    switch (static_cast<HSBCTuneID>(tuneID)) {
        case HSBCTuneID::Brightness: brightnessFilter->setBrightness(value); break;
        case HSBCTuneID::Saturation: saturationFilter->setSaturation(value); break;
        case HSBCTuneID::Contrast: contrastFilter->setContrast(value); break;
        case HSBCTuneID::Hue: hueFilter->setHue(value); break;
        case HSBCTuneID::Sharpen: sharpenFilter->setSharpness(value); break;
        case HSBCTuneID::Warmth: warmifyFilter->setTemperature(value); break;
        case HSBCTuneID::RGB:
            rgbFilter->setRed(value);
            rgbFilter->setGreen(value);
            rgbFilter->setBlue(value);
            break;
        default: break;
    }
}

void HSBCBlend_Metal::applyTune(const TunePtr& tune) {
    if (tune && filterGroup && !std::isnan(tune->value)) {
        float value = tune->value;
        // std::clamp needs ordered limits; with infinite, NaN or reversed ones the value passes
        // unclamped. A value of 3 with limits -1 and 1 becomes 1.
        if (std::isfinite(tune->minValue) && std::isfinite(tune->maxValue) && tune->minValue <= tune->maxValue)
            value = std::clamp(value, tune->minValue, tune->maxValue);
        setParameter(tune->tuneID, value);
    }
    // Runs even when no value was set above.
    processSource();
}

void HSBCBlend_Metal::applyTunes(const std::optional<TuneList>& tunes) {
    if (!tunes) return;
    // Each entry reruns the source, so three tunes process the picture three times.
    for (const auto& tune : *tunes) applyTune(tune);
}

void HSBCBlend_Metal::resetFilters() {
    if (!filterGroup) return;
    for (const auto& tune : GPUTuneCreator::CreateTunes()) setParameter(tune->tuneID, tune->defaultValue);
}

void HSBCBlend_Metal::processSource() {
    if (gpuPicture) gpuPicture->processImage();
}

img::ImagePtr HSBCBlend_Metal::getProcessedFxlane() {
    if (!filterGroup || !gpuPicture) {
        core::log("HSBCBlend_Metal: the adjustments have no chain or no picture yet; nothing to apply");
        return nullptr;
    }
    // Asked for before the run, since it applies to the next frame.
    filterGroup->useNextFrameForImageCapture();
    gpuPicture->processImage();
    auto picture = filterGroup->imageFromCurrentFramebuffer(img::Orientation::up);
    if (!picture) core::log("HSBCBlend_Metal: the adjustments yielded no picture");
    return picture;
}

void HSBCBlend_Metal::processFxlane() {
    SessionLog log;
    log.startSession();
    // With no result the filtered texture stays as it was.
    if (auto picture = getProcessedFxlane()) generateFilteredTexture(picture);
    log.printLog("processFxlane");
}

}  // namespace pellix
