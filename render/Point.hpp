#pragma once
#include <cmath>

#include "platform/core/Geometry.hpp"

namespace pellix {

// A position of vertices and brush stamps, in single precision.
struct Point {
    float x = 0;
    float y = 0;

    Point() = default;
    Point(float x, float y) : x(x), y(y) {}
    explicit Point(core::Point2D p) : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)) {}

    core::Point2D cgPoint() const { return {x, y}; }
    float distance(Point to) const { return std::sqrt((to.x - x) * (to.x - x) + (to.y - y) * (to.y - y)); }
    bool operator==(const Point&) const = default;
};

}  // namespace pellix
