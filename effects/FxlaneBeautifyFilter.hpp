#pragma once
#include <memory>

#include "effects/FxlaneCombinationFilter.hpp"
#include "platform/filters/Adjustments.hpp"
#include "platform/filters/BilateralFilter.hpp"
#include "platform/filters/CannyEdgeDetectionFilter.hpp"
#include "platform/filters/FilterGroup.hpp"

namespace pellix {

// A second skin-smoothing chain: the picture smoothed by a bilateral filter (distance
// normalisation factor 4), its Canny edges and the picture itself go to the combination (inputs
// 0, 1 and 2), whose result an HSB filter makes 1.1 times brighter and more saturated. The group's
// input reaches the combination at its input 2 whatever index it comes with.
class FxlaneBeautifyFilter : public filters::FilterGroup {
public:
    FxlaneBeautifyFilter();

    const std::shared_ptr<filters::BilateralFilter> bilateralFilter;
    const std::shared_ptr<filters::CannyEdgeDetectionFilter> cannyEdgeFilter;
    const std::shared_ptr<FxlaneCombinationFilter> combinationFilter;
    const std::shared_ptr<filters::HSBFilter> hsbFilter;

    void setInputFramebuffer(filters::FramebufferPtr framebuffer, int index) override;
    void newFrameReady(int index) override;
    void setInputSize(core::Size2D size, int index) override;
    void setInputRotation(filters::Rotation rotation, int index) override;
    void inputAttached(int index) override;

private:
    // The index an initial filter takes the group's input at.
    int indexFor(const filters::Input& filter, int index) const;
};

}  // namespace pellix
