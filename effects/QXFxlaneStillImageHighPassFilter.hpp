#pragma once
#include <memory>

#include "platform/filters/FilterGroup.hpp"
#include "platform/filters/GaussianBlurFilter.hpp"
#include "platform/filters/ProgramFilter.hpp"

namespace pellix {

// A high pass: the picture less its Gaussian blur, around middle grey (picture − blurred + 0.5 per
// channel, the picture's alpha). The group's input reaches the difference (input 0) and the blur,
// which feeds the difference at input 1.
class QXFxlaneStillImageHighPassFilter : public filters::FilterGroup {
public:
    QXFxlaneStillImageHighPassFilter();

    std::shared_ptr<filters::GaussianBlurFilter> blurFilter;
    std::shared_ptr<filters::ProgramFilter> differenceFilter;

    double radiusInPixels() const { return blurFilter->blurRadiusInPixels(); }
    void setRadiusInPixels(double radius) { blurFilter->setBlurRadiusInPixels(radius); }
};

}  // namespace pellix
