#pragma once
#include <memory>

#include "effects/QXFxlaneStillImageHighPassFilter.hpp"
#include "platform/filters/FilterGroup.hpp"
#include "platform/filters/ProgramFilter.hpp"

namespace pellix {

// Where skin smoothing must hold back: the grey product 2·blue·green of the picture (the channels
// in which blemishes and pores show), high-passed, then pushed towards black or white by three hard
// lights and levelled, x → (x − 75/255)·255/89 kept within 0…1. Dark details come out black, flat
// skin light grey. Grey output, the input's alpha.
class QXCIHighPassSkinSmoothingMaskGenerator : public filters::FilterGroup {
public:
    QXCIHighPassSkinSmoothingMaskGenerator();

    std::shared_ptr<filters::ProgramFilter> channelOverlayFilter;
    std::shared_ptr<QXFxlaneStillImageHighPassFilter> highPassFilter;
    std::shared_ptr<filters::ProgramFilter> hardLightFilter;

    double highPassRadiusInPixels() const { return highPassFilter->radiusInPixels(); }
    void setHighPassRadiusInPixels(double radius) { highPassFilter->setRadiusInPixels(radius); }

    // The hard lights and the levels of one blue value 0…1.
    static double hardLight(double blue);
};

}  // namespace pellix
