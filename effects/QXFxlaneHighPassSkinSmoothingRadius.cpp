/*
 * Converts a stored radius to pixels and moves it to and from JSON; both directions use the keys
 * "value" and "unit", so the two must change together.
 */
#include "effects/QXFxlaneHighPassSkinSmoothingRadius.hpp"

#include <cmath>

namespace pellix {

double QXFxlaneHighPassSkinSmoothingRadius::pixelsFor(double width) const {
    switch (unit_) {
        case Unit::pixel:
            return value_;
        case Unit::fractionOfImageWidth:
            // For a width of 1000 and a value of 0.0041 the product is 4.1, which gives 5 pixels.
            return std::ceil(width * value_);
    }
    // Reached when the unit holds a number outside the enum, such as a 3 read from storage.
    return 0;
}

void QXFxlaneHighPassSkinSmoothingRadius::encodeWithCoder(nlohmann::ordered_json& coder) const {
    coder["value"] = value_;
    coder["unit"] = static_cast<int>(unit_);
}

core::Result<QXFxlaneHighPassSkinSmoothingRadius> QXFxlaneHighPassSkinSmoothingRadius::initWithCoder(
    const nlohmann::ordered_json& coder) {
    if (!coder.is_object()) return core::Error{"a skin-smoothing radius is stored as an object"};
    const auto value = coder.find("value"), unit = coder.find("unit");
    // The type is tested before `get`, which throws for a string.
    if (value == coder.end() || !value->is_number() || !std::isfinite(value->get<double>()))
        return core::Error{"a skin-smoothing radius needs a number under \"value\""};
    if (unit == coder.end() || !unit->is_number_integer())
        return core::Error{"a skin-smoothing radius needs a whole number under \"unit\""};
    return QXFxlaneHighPassSkinSmoothingRadius(value->get<double>(), static_cast<Unit>(unit->get<int>()));
}

}  // namespace pellix
