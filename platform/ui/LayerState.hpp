#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Geometry.hpp"
#include "platform/ui/AnimatedValue.hpp"
#include "platform/ui/Color.hpp"

namespace pellix::ui {

// The animatable properties of a layer. A layer keeps one as its model; animations apply to a copy
// to give what is shown at a moment (the presentation).
struct LayerState {
    core::Point2D position;                // the anchor point, in the superlayer's coordinates
    core::Rect2D bounds;                   // the layer's own coordinate space
    core::Point2D anchorPoint{0.5, 0.5};   // in units of the bounds' size
    core::Affine transform;                // about the anchor point
    double opacity = 1;
    Color backgroundColor = Color::clear();
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    Color shadowColor = Color::black();
    double shadowOpacity = 0;
    double shadowRadius = 3;
    core::Size2D shadowOffset{0, -3};
    std::map<std::string, double, std::less<>> custom;  // properties subclasses add by name

    // Key paths: "position", "position.x", "position.y", "bounds", "bounds.size", "bounds.origin",
    // "anchorPoint", "transform", "transform.scale", "transform.scale.x", "transform.scale.y",
    // "transform.rotation", "transform.rotation.z", "transform.translation.x", "transform.translation.y",
    // "opacity", "backgroundColor", "cornerRadius", "borderWidth", "borderColor", "shadowColor",
    // "shadowOpacity", "shadowRadius", "shadowOffset"; any other name is a custom number.
    std::optional<AnimatedValue> value(std::string_view keyPath) const;
    // False when the value's kind does not fit the key path.
    bool setValue(std::string_view keyPath, const AnimatedValue& value);

    // Maps the layer's own coordinates into its superlayer's.
    core::Affine toSuperlayer() const;
    // The bounding box of the bounds in the superlayer's coordinates.
    core::Rect2D frame() const;
};

}  // namespace pellix::ui
