#pragma once
#include "face/ColorSpaces.hpp"

namespace pellix {

// Colour differences of two L*a*b* colours; alpha plays no part.
class ColorDifference {
public:
    // The square of the CIE94 distance (graphic arts, kL = kC = kH = 1) with the first colour as
    // the reference: callers compare it with other results or with squared thresholds.
    static double cie94(const LABColor& reference, const LABColor& other);
    // The Euclidean distance (CIE76).
    static double cie76(const LABColor& first, const LABColor& second);
    // The CIEDE2000 distance (kL = kC = kH = 1); symmetric.
    static double ciede2000(const LABColor& first, const LABColor& second);
};

}  // namespace pellix
