#pragma once
#include <variant>

#include "platform/core/Geometry.hpp"
#include "platform/ui/Color.hpp"

namespace pellix::ui {

// A value a layer property can take during an animation.
using AnimatedValue = std::variant<double, core::Point2D, core::Size2D, core::Rect2D, core::Affine, Color>;

// The value a fraction t of the way from `from` to `to` (t may leave 0…1 for springs). Values of
// different kinds do not mix: the result is then `to`. Transforms move through their scale,
// rotation, shear and translation, so a turn stays a turn; colours through premultiplied
// components, so a fade from clear keeps its hue.
AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double t);
// from + by, for animations given a change instead of an end value.
AnimatedValue addValues(const AnimatedValue& from, const AnimatedValue& by);

// An affine transform taken apart as scale, then shear, then rotation, then translation.
struct AffineParts {
    double scaleX = 1, scaleY = 1, shear = 0, rotation = 0, tx = 0, ty = 0;

    static AffineParts decompose(const core::Affine& m);
    core::Affine compose() const;
};

}  // namespace pellix::ui
