#pragma once
#include "effects/FxlaneBlend_Metal.hpp"
#include "foundation/Tune.hpp"
#include "platform/filters/Adjustments.hpp"
#include "platform/filters/FilterGroup.hpp"
#include "platform/filters/PictureSource.hpp"
#include "platform/filters/SharpenFilter.hpp"

namespace pellix {

// The adjust tool's pass: seven adjustments as one chain of the image-filter framework, brightness
// → saturation → hue → white balance → RGB → sharpen → contrast. While the tool is open the chain
// shows live in a display target (a preview); applying turns its full-size output into
// `filteredTexture`, blended in at full strength.
class HSBCBlend_Metal : public FxlaneBlend_Metal {
public:
    explicit HSBCBlend_Metal(core::Size2D size, std::string vertexFunction = "commonBlend_vertex",
                             std::string fragmentFunction = "fxlaneBlend_fragment");

    std::shared_ptr<filters::BrightnessFilter> brightnessFilter;
    std::shared_ptr<filters::SaturationFilter> saturationFilter;
    std::shared_ptr<filters::ContrastFilter> contrastFilter;
    std::shared_ptr<filters::HueFilter> hueFilter;
    std::shared_ptr<filters::SharpenFilter> sharpenFilter;
    std::shared_ptr<filters::WhiteBalanceFilter> warmifyFilter;
    std::shared_ptr<filters::RGBFilter> rgbFilter;
    std::shared_ptr<filters::FilterGroup> filterGroup;
    std::shared_ptr<filters::PictureSource> gpuPicture;
    TunePtr selectedTune;

    // The first picture given also becomes the chain's source (later ones keep the first).
    void generateFilteredTexture(const img::ImagePtr& image) override;
    // The argument is not read: the intensity becomes 1 and the selected tune is applied.
    void setFilterIntensityValue(float value) override;

    // Builds the chain anew, ending in the display target when one is given, at the tunes'
    // defaults, and shows its first result there.
    virtual void configFilters(const std::shared_ptr<filters::Input>& displayTarget);
    // Sets the tune's parameter (identifiers 0 to 6; any other sets nothing) and runs the chain
    // again. Values are kept within the tune's range; one that is not a number changes nothing.
    virtual void applyTune(const TunePtr& tune);
    virtual void applyTunes(const std::optional<TuneList>& tunes);
    virtual void resetFilters();
    // The chain's output at full size, upright; none (with a message) before the chain and the
    // source exist, or when the chain yields nothing.
    virtual img::ImagePtr getProcessedFxlane();
    // `generateFilteredTexture` with that output; without one the filtered picture stays.
    virtual void processFxlane();

private:
    // The parameter of the adjustment with that identifier; other identifiers set nothing.
    void setParameter(std::int64_t tuneID, float value);
    void processSource();
};

}  // namespace pellix
