#pragma once
#include <array>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/filters/ColourFilter.hpp"

namespace pellix::filters {

// A smooth curve through control points (x and y in 0 … 1), a natural cubic spline, held flat past
// the first and last point.
class ToneCurve {
public:
    // Points are sorted by x; points that are not numbers are dropped, the rest kept within 0 … 1.
    explicit ToneCurve(std::vector<core::Point2D> points);
    // The curve sampled at 0, 1/255, … 1.
    const std::array<float, 256>& samples() const { return samples_; }
    float operator()(float x) const;
    bool isIdentity() const;

private:
    std::array<float, 256> samples_{};
};

// Maps each channel through its own curve, then through the composite curve. Each curve starts as
// the straight line through (0, 0), (0.5, 0.5), (1, 1).
class ToneCurveFilter : public ColourFilter {
public:
    ToneCurveFilter();

    void setRgbCompositeControlPoints(std::vector<core::Point2D> points) { composite_ = ToneCurve(std::move(points)); }
    void setRedControlPoints(std::vector<core::Point2D> points) { red_ = ToneCurve(std::move(points)); }
    void setGreenControlPoints(std::vector<core::Point2D> points) { green_ = ToneCurve(std::move(points)); }
    void setBlueControlPoints(std::vector<core::Point2D> points) { blue_ = ToneCurve(std::move(points)); }

protected:
    ColourStagePtr stage() const override;

private:
    ToneCurve composite_, red_, green_, blue_;
};

}  // namespace pellix::filters
