#pragma once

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
    // In pixels for a picture `width` pixels wide: a fraction goes up to the next whole pixel.
    double pixelsFor(double width) const;

private:
    QXFxlaneHighPassSkinSmoothingRadius(double value, Unit unit) : value_(value), unit_(unit) {}
    double value_;
    Unit unit_;
};

}  // namespace pellix
