/*
 * Lays an eyelash picture over one eye as a strip of six vertices. Three landmarks give its length
 * and height in photo units, and an upright strip is built from one corner. Its points are then
 * mapped to clip space and turned about that corner to follow the eye's slant.
 */
#include "effects/EyelashPlacement.hpp"

#include <cmath>

#include "platform/core/Fatal.hpp"

namespace pellix {

std::vector<float> eyelashVertices(const FaceLandMark& landmark, bool isRightEye, const EyelashModel& eyelash,
                                   double width, double height) {
    if (!eyelash.eyelashImage) core::fatal("eyelashVertices: the eyelash picture is not present");
    const double iw = eyelash.eyelashImage->size().width, ih = eyelash.eyelashImage->size().height;
    const auto A = landmark.pointAtIndex(isRightEye ? 8 : 16);
    const auto M = landmark.pointAtIndex(isRightEye ? 10 : 18);
    const auto B = landmark.pointAtIndex(isRightEye ? 12 : 20);

    const double d = std::hypot(B.x - A.x, B.y - A.y);
    const double L = d / (eyelash.baseWidth / iw);
    // The cross product over d is M's distance from the corner line, positive above it when B is
    // right of A: A (0, 0), B (10, 0) and M (5, -3) give 30 / 10 = 3.
    const double T = ((A.y - M.y) * (B.x - A.x) - (A.x - M.x) * (B.y - A.y)) / d / (eyelash.apexHeight / ih);
    double xL, xM, xR, yBottom, yTop;
    if (isRightEye) {
        xR = B.x, xM = B.x - L / 2, xL = B.x - L, yBottom = B.y, yTop = B.y - T;
    } else {
        xL = A.x, xM = A.x + L / 2, xR = A.x + L, yBottom = A.y, yTop = A.y - T;
    }
    const auto X = [&](double x) { return 2 * x / width - 1; };
    const auto Y = [&](double y) { return 1 - 2 * y / height; };
    double vertices[12] = {X(xL), Y(yTop), X(xL), Y(yBottom), X(xM), Y(yTop), X(xM), Y(yBottom), X(xR), Y(yTop), X(xR), Y(yBottom)};

    // Turned about the corner the strip is seated on, by the corner line's angle on the photo.
    const double pivotX = isRightEye ? vertices[10] : vertices[0];
    // The left eye's corner is the strip's bottom left, so its y comes from the second vertex.
    const double pivotY = isRightEye ? vertices[11] : vertices[3];
    // The two angles pair with opposite rotation signs below, so both eyes turn alike: a line
    // falling 45° to the right gives π/4 for the right eye and 7π/4 for the left.
    const float angle = static_cast<float>(isRightEye ? std::atan2(B.y - A.y, B.x - A.x)
                                                      : M_PI - std::atan2(A.y - B.y, A.x - B.x));
    const double c = std::cos(angle), s = std::sin(angle);
    std::vector<float> out(12);
    for (int i = 0; i < 6; ++i) {
        const double dx = vertices[2 * i] - pivotX, dy = vertices[2 * i + 1] - pivotY;
        if (isRightEye) {
            out[2 * i] = static_cast<float>(pivotX + c * dx + s * dy);
            out[2 * i + 1] = static_cast<float>(pivotY - s * dx + c * dy);
        } else {
            out[2 * i] = static_cast<float>(pivotX + c * dx - s * dy);
            out[2 * i + 1] = static_cast<float>(pivotY + s * dx + c * dy);
        }
    }
    return out;
}

}  // namespace pellix
