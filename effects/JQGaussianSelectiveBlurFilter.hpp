#pragma once
#include <memory>

#include "platform/filters/FilterGroup.hpp"
#include "platform/filters/GaussianBlurFilter.hpp"
#include "platform/filters/ProgramFilter.hpp"

namespace pellix {

// A Gaussian blur that spares a circle: the picture stays sharp within `excludeBlurSize` of the
// point, is fully blurred from `excludeCircleRadius` on, and between the two the blur rises from a
// fifth to all of it. Both radii are fractions of the picture's width and the point is 0…1 of the
// picture with the origin top left, so previews and the full picture look alike.
//
// The group's input reaches the blur and the selective-focus program (input 0, the sharp
// picture); the blur feeds the program's input 1.
class JQGaussianSelectiveBlurFilter : public filters::FilterGroup {
public:
    JQGaussianSelectiveBlurFilter();

    std::shared_ptr<filters::GaussianBlurFilter> blurFilter;
    std::shared_ptr<filters::ProgramFilter> selectiveFocusFilter;

    double blurRadiusInPixels() const { return blurFilter->blurRadiusInPixels(); }
    void setBlurRadiusInPixels(double radius) { blurFilter->setBlurRadiusInPixels(radius); }
    double excludeCircleRadius() const { return excludeCircleRadius_; }
    void setExcludeCircleRadius(double radius);
    core::Point2D excludeCirclePoint() const { return excludeCirclePoint_; }
    void setExcludeCirclePoint(core::Point2D point);
    double excludeBlurSize() const { return excludeBlurSize_; }
    void setExcludeBlurSize(double size);
    // Width over height of the input, set from each new input size until it is set here.
    double aspectRatio() const { return aspectRatio_; }
    void setAspectRatio(double ratio);
    // The full picture's size in pixels: the unit of the radii.
    core::Size2D imageSize() const { return imageSize_; }
    void setImageSize(core::Size2D size);

    void setInputSize(core::Size2D size, int index) override;

private:
    void setRatio(double ratio);

    double excludeCircleRadius_ = 0;
    core::Point2D excludeCirclePoint_;
    double excludeBlurSize_ = 0;
    double aspectRatio_ = 0;
    bool hasOverriddenAspectRatio_ = false;
    core::Size2D imageSize_;
};

}  // namespace pellix
