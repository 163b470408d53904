/*
 * Reads and writes a layer's animatable properties by key path, and works out where the layer
 * lands in its superlayer. Fixed names map to fields, while keys for part of the transform split
 * the matrix with AffineParts::decompose, and a write changes the part and composes the matrix
 * again. Names that match none of these go to the custom map. For the geometry, toSuperlayer
 * builds the matrix and frame applies it to the corners of the bounds.
 */
#include "platform/ui/LayerState.hpp"

#include <functional>

namespace pellix::ui {
namespace {

// Gives null rather than throwing when the variant holds another kind, so a setter can refuse a
// misfit before it touches a field.
template <class T>
const T* as(const AnimatedValue& v) {
    return std::get_if<T>(&v);
}

// Reads and writes one part of the decomposed transform.
using PartAccess = std::function<double&(AffineParts&)>;

// The accessor's reference points into the AffineParts passed to it, so those must outlive its
// use. "transform.scale" is absent because it stands for two parts; value and setValue handle it
// themselves.
std::optional<PartAccess> transformPart(std::string_view key) {
    if (key == "transform.rotation" || key == "transform.rotation.z")
        return PartAccess([](AffineParts& p) -> double& { return p.rotation; });
    if (key == "transform.scale.x") return PartAccess([](AffineParts& p) -> double& { return p.scaleX; });
    if (key == "transform.scale.y") return PartAccess([](AffineParts& p) -> double& { return p.scaleY; });
    if (key == "transform.translation.x") return PartAccess([](AffineParts& p) -> double& { return p.tx; });
    if (key == "transform.translation.y") return PartAccess([](AffineParts& p) -> double& { return p.ty; });
    return std::nullopt;
}

}  // namespace

std::optional<AnimatedValue> LayerState::value(std::string_view key) const {
    if (key == "position") return position;
    if (key == "position.x") return position.x;
    if (key == "position.y") return position.y;
    if (key == "bounds") return bounds;
    if (key == "bounds.size") return bounds.size;
    if (key == "bounds.origin") return bounds.origin;
    if (key == "anchorPoint") return anchorPoint;
    if (key == "transform") return transform;
    // One number has to stand for both axes: with scaleX 2 and scaleY 3 this reads 2.
    if (key == "transform.scale") return AffineParts::decompose(transform).scaleX;
    if (auto part = transformPart(key)) {
        AffineParts p = AffineParts::decompose(transform);
        return (*part)(p);
    }
    if (key == "opacity") return opacity;
    if (key == "backgroundColor") return backgroundColor;
    if (key == "cornerRadius") return cornerRadius;
    if (key == "borderWidth") return borderWidth;
    if (key == "borderColor") return borderColor;
    if (key == "shadowColor") return shadowColor;
    if (key == "shadowOpacity") return shadowOpacity;
    if (key == "shadowRadius") return shadowRadius;
    if (key == "shadowOffset") return shadowOffset;
    if (auto it = custom.find(key); it != custom.end()) return it->second;
    return std::nullopt;
}

// A known key given the wrong kind returns from its own branch with the state unchanged, so it
// never falls through to the custom map.
bool LayerState::setValue(std::string_view key, const AnimatedValue& v) {
    auto setNumber = [&](double& field) {
        if (auto d = as<double>(v)) return field = *d, true;
        return false;
    };
    auto setColor = [&](Color& field) {
        if (auto c = as<Color>(v)) return field = *c, true;
        return false;
    };
    if (key == "position") {
        if (auto p = as<core::Point2D>(v)) return position = *p, true;
        return false;
    }
    if (key == "position.x") return setNumber(position.x);
    if (key == "position.y") return setNumber(position.y);
    if (key == "bounds") {
        if (auto r = as<core::Rect2D>(v)) return bounds = *r, true;
        return false;
    }
    if (key == "bounds.size") {
        if (auto s = as<core::Size2D>(v)) return bounds.size = *s, true;
        return false;
    }
    if (key == "bounds.origin") {
        if (auto p = as<core::Point2D>(v)) return bounds.origin = *p, true;
        return false;
    }
    if (key == "anchorPoint") {
        if (auto p = as<core::Point2D>(v)) return anchorPoint = *p, true;
        return false;
    }
    if (key == "transform") {
        if (auto m = as<core::Affine>(v)) return transform = *m, true;
        return false;
    }
    if (key == "transform.scale") {
        auto d = as<double>(v);
        if (!d) return false;
        AffineParts p = AffineParts::decompose(transform);
        // Both axes are set, so scales of 2 and 3 given 4 become 4 and 4; the other parts stay as
        // decomposed.
        p.scaleX = p.scaleY = *d;
        transform = p.compose();
        return true;
    }
    if (auto part = transformPart(key)) {
        auto d = as<double>(v);
        if (!d) return false;
        AffineParts p = AffineParts::decompose(transform);
        (*part)(p) = *d;
        transform = p.compose();
        return true;
    }
    if (key == "opacity") return setNumber(opacity);
    if (key == "backgroundColor") return setColor(backgroundColor);
    if (key == "cornerRadius") return setNumber(cornerRadius);
    if (key == "borderWidth") return setNumber(borderWidth);
    if (key == "borderColor") return setColor(borderColor);
    if (key == "shadowColor") return setColor(shadowColor);
    if (key == "shadowOpacity") return setNumber(shadowOpacity);
    if (key == "shadowRadius") return setNumber(shadowRadius);
    if (key == "shadowOffset") {
        if (auto s = as<core::Size2D>(v)) return shadowOffset = *s, true;
        return false;
    }
    // Reached by any unlisted name, a misspelt one included: "progress" with 0.5 is stored, while
    // a colour under that name is refused.
    auto d = as<double>(v);
    if (!d) return false;
    custom.insert_or_assign(std::string(key), *d);
    return true;
}

// The anchor is moved to the origin, the transform applied about it, and the anchor then moved to
// position. Bounds of 100 by 50 at (0, 0), anchor (0.5, 0.5), identity transform and position
// (200, 100) give ax 50 and ay 25, so the corner (0, 0) lands at (150, 75).
core::Affine LayerState::toSuperlayer() const {
    const double ax = bounds.origin.x + anchorPoint.x * bounds.size.width;
    const double ay = bounds.origin.y + anchorPoint.y * bounds.size.height;
    return core::Affine::translation(-ax, -ay).concat(transform).concat(core::Affine::translation(position.x, position.y));
}

// Rotation can make any corner the outermost, so all four are mapped. Turned 90 degrees about its
// centre at (200, 100), a 100 by 50 layer spans x 175 to 225 and y 50 to 150.
core::Rect2D LayerState::frame() const {
    const core::Affine m = toSuperlayer();
    const core::Rect2D& b = bounds;
    const core::Point2D corners[4] = {m.apply({b.minX(), b.minY()}), m.apply({b.maxX(), b.minY()}),
                                      m.apply({b.minX(), b.maxY()}), m.apply({b.maxX(), b.maxY()})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

}  // namespace pellix::ui
