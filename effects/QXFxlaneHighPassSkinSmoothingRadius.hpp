#pragma once
#include <nlohmann/json.hpp>

#include "platform/core/Result.hpp"

namespace pellix {

enum class QXFxlaneHighPassSkinSmoothingRadiusUnit : int { pixel = 1, fractionOfImageWidth = 2 };

// The high-pass radius of skin smoothing: in pixels, or as a fraction of the picture's width.
class QXFxlaneHighPassSkinSmoothingRadius {
public:
    using Unit = QXFxlaneHighPassSkinSmoothingRadiusUnit;

    static QXFxlaneHighPassSkinSmoothingRadius radiusInPixels(double pixels) { return {pixels, Unit::pixel}; }
    static QXFxlaneHighPassSkinSmoothingRadius radiusAsFractionOfImageWidth(double fraction) {
        return {fraction, Unit::fractionOfImageWidth};
    }

    double value() const { return value_; }
    Unit unit() const { return unit_; }
    // In pixels for a picture `width` pixels wide: a fraction goes up to the next whole pixel;
    // 0 for a unit that is neither.
    double pixelsFor(double width) const;

    // Stored as the number "value" and the whole number "unit"; read back from the same keys,
    // anything else refused with the reason.
    static constexpr bool supportsSecureCoding = true;
    void encodeWithCoder(nlohmann::ordered_json& coder) const;
    static core::Result<QXFxlaneHighPassSkinSmoothingRadius> initWithCoder(const nlohmann::ordered_json& coder);

private:
    QXFxlaneHighPassSkinSmoothingRadius(double value, Unit unit) : value_(value), unit_(unit) {}
    double value_;
    Unit unit_;
};

}  // namespace pellix
