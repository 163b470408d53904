/*
 * Builds the smoothing graph once in the constructor; afterwards the setters only push new values
 * into its filters. Two of those values are derived: sharpness is the product of amount and
 * factor, so either setter recomputes it, and the high-pass radius depends on the input width, so
 * it is refreshed when the radius setting or the input size changes.
 */
#include "effects/QXFxlaneHighPassSkinSmoothingFilter.hpp"

#include <cmath>

#include "resources/shaders/MaskBlend.hpp"

namespace pellix {
namespace {

constexpr float kExposure = -1;

// P + (D − P)·(1 − m) with m the mask's blue, inputs P, D and the mask: the same as
// D + (P − D)·m, the dissolved picture drawn back to the picture where the mask keeps detail.
void composition(const filters::ProgramRow& row) {
    // The dissolved picture is passed before the original, so a mask of 0 gives the dissolved one.
    // With P 100, D 140 and m 0.25 the result is 130.
    shaders::maskBlendRow(row.output, row.inputs[1], row.inputs[0], row.inputs[2], row.width);
}

}  // namespace

QXFxlaneHighPassSkinSmoothingFilter::QXFxlaneHighPassSkinSmoothingFilter()
    : exposureFilter(std::make_shared<filters::ExposureFilter>()),
      maskGenerator(std::make_shared<QXCIHighPassSkinSmoothingMaskGenerator>()),
      skinToneCurveFilter(std::make_shared<filters::ToneCurveFilter>()),
      dissolveFilter(std::make_shared<filters::DissolveBlendFilter>()),
      compositionFilter(std::make_shared<filters::ProgramFilter>(3, composition)),
      sharpenFilter(std::make_shared<filters::SharpenFilter>()) {
    exposureFilter->setExposure(kExposure);
    compositionFilter->setReadsOwnRowOnly(true);
    // The list's type is spelled out because the pointers have different types and meet only in
    // their common base.
    for (const auto& filter : std::initializer_list<std::shared_ptr<filters::Filter>>{
             exposureFilter, skinToneCurveFilter, dissolveFilter, compositionFilter, sharpenFilter})
        addFilter(filter);
    addFilter(maskGenerator);
    exposureFilter->addTarget(maskGenerator);
    skinToneCurveFilter->addTarget(dissolveFilter, 1);
    maskGenerator->addTarget(compositionFilter, 2);
    dissolveFilter->addTarget(compositionFilter, 1);
    compositionFilter->addTarget(sharpenFilter);
    // These four take the group's input at index 0, which is why the links above into the dissolve
    // and composition name inputs 1 and 2.
    setInitialFilters({exposureFilter, skinToneCurveFilter, dissolveFilter, compositionFilter});
    setTerminalFilter(sharpenFilter);

    // Sends the defaults to both filters: mix 0.75 and sharpness 0.4 · 0.75 = 0.3.
    setAmount(amount_);
    setControlPoints({{0, 0}, {120.0 / 255, 146.0 / 255}, {1, 1}});
}

void QXFxlaneHighPassSkinSmoothingFilter::setAmount(double amount) {
    // A NaN is ignored and the previous amount stays in force.
    if (std::isnan(amount)) return;
    amount_ = amount;
    dissolveFilter->setMix(float(amount));
    sharpenFilter->setSharpness(float(sharpnessFactor_ * amount));
}

void QXFxlaneHighPassSkinSmoothingFilter::setSharpnessFactor(double factor) {
    if (std::isnan(factor)) return;
    sharpnessFactor_ = factor;
    sharpenFilter->setSharpness(float(amount_ * factor));
}

void QXFxlaneHighPassSkinSmoothingFilter::setRadius(const QXFxlaneHighPassSkinSmoothingRadius& radius) {
    radius_ = radius;
    updateHighPassRadius();
}

void QXFxlaneHighPassSkinSmoothingFilter::setControlPoints(std::vector<core::Point2D> points) {
    // Copied before the next line moves the points away.
    controlPoints_ = points;
    skinToneCurveFilter->setRgbCompositeControlPoints(std::move(points));
}

void QXFxlaneHighPassSkinSmoothingFilter::setInputSize(core::Size2D size, int index) {
    FilterGroup::setInputSize(size, index);
    currentInputSize_ = size;
    updateHighPassRadius();
}

void QXFxlaneHighPassSkinSmoothingFilter::updateHighPassRadius() {
    // Without a size there is no width to derive pixels from; setInputSize calls again once one
    // arrives.
    if (currentInputSize_.isEmpty()) return;
    const double pixels = radius_.pixelsFor(currentInputSize_.width);
    if (pixels != maskGenerator->highPassRadiusInPixels()) maskGenerator->setHighPassRadiusInPixels(pixels);
}

}  // namespace pellix
