#pragma once
#include <memory>

#include "effects/FxlaneBlend_Metal.hpp"
#include "effects/JQGaussianSelectiveBlurFilter.hpp"
#include "effects/JQVignetteFilter.hpp"
#include "platform/filters/FilterGroup.hpp"
#include "platform/filters/PictureSource.hpp"

namespace pellix {

// The lens-blur tool's pass: a focus circle stays sharp, the rest is blurred and may be darkened.
// Two stages of the image-filter framework, a selective blur and then a vignette, show live in a
// display target while the circle moves (the framework feeds a display only a preview of its
// size); applying runs them at full resolution into `filteredTexture`, blended in at full strength.
class Lensblur_Metal : public FxlaneBlend_Metal {
public:
    explicit Lensblur_Metal(core::Size2D size);

    // The focus circle's radius and the radius of its fully sharp centre, as fractions of the
    // picture's width; the circle's radius also ends the vignette's rise.
    float CircleRadius = 0.333333f;
    float ExcludeBlurRadius = 0.333333f;
    std::shared_ptr<JQVignetteFilter> vignetteFilter;
    std::shared_ptr<JQGaussianSelectiveBlurFilter> blurFilter;
    std::shared_ptr<filters::FilterGroup> filterGroup;
    // The picture being blurred: the first one given to `generateFilteredTexture`.
    std::shared_ptr<filters::PictureSource> gpuPicture;

    // The first picture given also becomes the chain's source (later ones keep the first).
    void generateFilteredTexture(const img::ImagePtr& image) override;
    // The argument is not read: the blend always applies the chain's result fully.
    void setFilterIntensityValue(float value) override;

    // The blur's radius in pixels of the full picture (kept within 0 … 200).
    virtual void setBlurRediusInPixel(double radius);
    // From the blur slider (0 … 1): 0 … 70 pixels.
    virtual void updateBlurRedius(float value);
    // From the brightness slider (0 … 1): the outside darkens by up to 0.4 of the full scale.
    virtual void setOuterBrightness(float value);
    // Stores the two radii for the next point update; draws nothing. A value that is not a number
    // is ignored.
    virtual void setCircleRedius(double circleRadius, double excludeBlurRadius);
    // Builds the chain (blur first, vignette last) at the picture's size, runs it once, then adds
    // the display target, if any, as the vignette's target. Needs the picture: without it the
    // console says so and nothing is built.
    virtual void configFilters(const std::shared_ptr<filters::Input>& displayTarget);
    // Centres both stages on the point (0 … 1 of the picture, origin top left) with the stored
    // radii, and with `processPicture` runs the chain, which shows in the display target. A point
    // that is not a number changes nothing.
    virtual void updateFilterOnPoint(bool processPicture, core::Point2D point);
    // The chain's output at full resolution, upright; none (with a message) before the chain
    // exists or when it yields nothing.
    virtual img::ImagePtr getProcessedFxlane();
    // `generateFilteredTexture` with that output; without one the filtered picture stays.
    virtual void processFxlane();
};

}  // namespace pellix
