#pragma once
#include <memory>
#include <vector>

#include "effects/QXCIHighPassSkinSmoothingMaskGenerator.hpp"
#include "effects/QXFxlaneHighPassSkinSmoothingRadius.hpp"
#include "platform/filters/Adjustments.hpp"
#include "platform/filters/DissolveBlendFilter.hpp"
#include "platform/filters/FilterGroup.hpp"
#include "platform/filters/SharpenFilter.hpp"
#include "platform/filters/ToneCurveFilter.hpp"

namespace pellix {

// High-pass skin smoothing. The picture P is lifted by a tone curve (T) and mixed towards it by
// `amount` (D = P + (T − P)·amount); the mask generator, fed P darkened by one stop, marks the
// details to keep (M); the result is P + (D − P)·(1 − M), sharpened by sharpnessFactor·amount. Dark
// blemishes and pores are lifted into the skin around them, highlights and edges stay.
//
// Initial filters (each given the group's input at input 0): exposure, tone curve, dissolve,
// composition; exposure feeds the mask generator, which feeds the composition at input 2; the tone
// curve feeds the dissolve at input 1, which feeds the composition at input 1; the composition
// feeds the sharpen filter, which is terminal.
class QXFxlaneHighPassSkinSmoothingFilter : public filters::FilterGroup {
public:
    QXFxlaneHighPassSkinSmoothingFilter();

    std::shared_ptr<filters::ExposureFilter> exposureFilter;
    std::shared_ptr<QXCIHighPassSkinSmoothingMaskGenerator> maskGenerator;
    std::shared_ptr<filters::ToneCurveFilter> skinToneCurveFilter;
    std::shared_ptr<filters::DissolveBlendFilter> dissolveFilter;
    std::shared_ptr<filters::ProgramFilter> compositionFilter;
    std::shared_ptr<filters::SharpenFilter> sharpenFilter;

    double amount() const { return amount_; }
    void setAmount(double amount);
    double sharpnessFactor() const { return sharpnessFactor_; }
    void setSharpnessFactor(double factor);
    const QXFxlaneHighPassSkinSmoothingRadius& radius() const { return radius_; }
    void setRadius(const QXFxlaneHighPassSkinSmoothingRadius& radius);
    const std::vector<core::Point2D>& controlPoints() const { return controlPoints_; }
    void setControlPoints(std::vector<core::Point2D> points);
    core::Size2D currentInputSize() const { return currentInputSize_; }

    // As for any group, then the high-pass radius follows the new size.
    void setInputSize(core::Size2D size, int index) override;

private:
    void updateHighPassRadius();

    double amount_ = 0.75;
    double sharpnessFactor_ = 0.4;
    QXFxlaneHighPassSkinSmoothingRadius radius_ = QXFxlaneHighPassSkinSmoothingRadius::radiusAsFractionOfImageWidth(0.006);
    std::vector<core::Point2D> controlPoints_;
    core::Size2D currentInputSize_;
};

}  // namespace pellix
