/*
 * Holds a gradient's colours, stops and end points, and builds the colour ramp from them on
 * demand. Each setter drops the ramp before reporting the change.
 */
#include "platform/ui/GradientLayer.hpp"

#include "platform/ui/GraphicsContext.hpp"

namespace pellix::ui {

void GradientLayer::setColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    ramp_.reset();
    changed();
}

void GradientLayer::setLocations(std::vector<double> locations) {
    locations_ = std::move(locations);
    ramp_.reset();
    changed();
}

void GradientLayer::setStartPoint(core::Point2D point) {
    start_ = point;
    ramp_.reset();
    changed();
}

void GradientLayer::setEndPoint(core::Point2D point) {
    end_ = point;
    ramp_.reset();
    changed();
}

// Built on first use after a change; the reference holds until the next setter call.
const raster::GradientRamp& GradientLayer::ramp() const {
    if (!ramp_) ramp_ = makeGradientRamp(colors_, locations_, start_, end_);
    return *ramp_;
}

}  // namespace pellix::ui
