#pragma once
#include <vector>

#include "platform/ui/Layer.hpp"
#include "platform/ui/Raster.hpp"

namespace pellix::ui {

// A layer whose contents are a linear gradient: colours at locations (0…1, evenly spread when
// none are given) along the line from the start point to the end point, both in units of the
// bounds (the default runs from the top centre to the bottom centre).
class GradientLayer : public Layer {
public:
    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors);
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> locations);
    core::Point2D startPoint() const { return start_; }
    void setStartPoint(core::Point2D point);
    core::Point2D endPoint() const { return end_; }
    void setEndPoint(core::Point2D point);

    // The colour steps along the line, in units of the bounds.
    const raster::GradientRamp& ramp() const;

private:
    std::vector<Color> colors_;
    std::vector<double> locations_;
    core::Point2D start_{0.5, 0}, end_{0.5, 1};
    mutable std::optional<raster::GradientRamp> ramp_;
};

}  // namespace pellix::ui
