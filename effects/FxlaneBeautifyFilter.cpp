/*
 * Wires four filters into one group that smooths skin and then lifts brightness and saturation.
 * The group's input fans out to the bilateral, edge and combination filters; the first two also
 * feed the combination, which passes its result to the HSB filter. The overridden input calls
 * share one index mapping, so that picture, size, rotation and frame signal agree on the slot.
 */
#include "effects/FxlaneBeautifyFilter.hpp"

namespace pellix {
namespace {
constexpr float kDistanceNormalizationFactor = 4.0f;
constexpr float kBeautifyLift = 1.1f;  // of brightness and of saturation
}  // namespace

FxlaneBeautifyFilter::FxlaneBeautifyFilter()
    : bilateralFilter(std::make_shared<filters::BilateralFilter>()),
      cannyEdgeFilter(std::make_shared<filters::CannyEdgeDetectionFilter>()),
      combinationFilter(std::make_shared<FxlaneCombinationFilter>()),
      hsbFilter(std::make_shared<filters::HSBFilter>()) {
    bilateralFilter->setDistanceNormalizationFactor(kDistanceNormalizationFactor);
    hsbFilter->adjustBrightness(kBeautifyLift);
    hsbFilter->adjustSaturation(kBeautifyLift);
    for (const auto& filter : std::initializer_list<std::shared_ptr<filters::Filter>>{bilateralFilter, cannyEdgeFilter,
                                                                                      combinationFilter, hsbFilter})
        addFilter(filter);
    bilateralFilter->addTarget(combinationFilter, 0);
    cannyEdgeFilter->addTarget(combinationFilter, 1);
    // The HSB filter takes its input from the combination, so it is terminal but not among the
    // initial filters.
    combinationFilter->addTarget(hsbFilter);
    // The combination comes last so that both its other inputs are there when the picture is.
    setInitialFilters({bilateralFilter, cannyEdgeFilter, combinationFilter});
    setTerminalFilter(hsbFilter);
}

// Slots 0 and 1 of the combination belong to the smoothed picture and the edges, so the group's
// picture must go to 2: index 0 becomes 0, 0 and 2 for the three initial filters.
int FxlaneBeautifyFilter::indexFor(const filters::Input& filter, int index) const {
    return &filter == combinationFilter.get() ? 2 : index;
}

void FxlaneBeautifyFilter::setInputFramebuffer(filters::FramebufferPtr framebuffer, int index) {
    for (const auto& filter : initialFilters()) filter->setInputFramebuffer(framebuffer, indexFor(*filter, index));
}

void FxlaneBeautifyFilter::newFrameReady(int index) {
    for (const auto& filter : initialFilters()) filter->newFrameReady(indexFor(*filter, index));
}

void FxlaneBeautifyFilter::setInputSize(core::Size2D size, int index) {
    for (const auto& filter : initialFilters()) filter->setInputSize(size, indexFor(*filter, index));
}

void FxlaneBeautifyFilter::setInputRotation(filters::Rotation rotation, int index) {
    for (const auto& filter : initialFilters()) filter->setInputRotation(rotation, indexFor(*filter, index));
}

void FxlaneBeautifyFilter::inputAttached(int index) {
    for (const auto& filter : initialFilters()) filter->inputAttached(indexFor(*filter, index));
}

}  // namespace pellix
