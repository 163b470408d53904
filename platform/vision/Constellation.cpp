#include "platform/vision/Constellation.hpp"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace pellix::vision {
namespace {
using core::Point2D;

Point2D operator+(Point2D a, Point2D b) { return {a.x + b.x, a.y + b.y}; }
Point2D operator-(Point2D a, Point2D b) { return {a.x - b.x, a.y - b.y}; }
Point2D operator*(double k, Point2D a) { return {k * a.x, k * a.y}; }

// The point at fraction t of the arc length of the polyline through the given shape points.
Point2D resample(const Shape68& shape, std::initializer_list<int> indices, double t) {
    std::vector<Point2D> line;
    for (int i : indices) line.push_back(shape[i]);
    if (t <= 0) return line.front();
    if (t >= 1) return line.back();
    double total = 0;
    for (std::size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    double remaining = t * total;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double length = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        if (remaining <= length && length > 0) return line[i - 1] + (remaining / length) * (line[i] - line[i - 1]);
        remaining -= length;
    }
    return line.back();
}

// Catmull–Rom midpoint between b and c.
Point2D catmullRomMid(Point2D a, Point2D b, Point2D c, Point2D d) {
    return (1.0 / 16) * (-1.0 * a + 9.0 * b + 9.0 * c - d);
}

Point2D mean(const Shape68& shape, int first, int last) {
    Point2D sum;
    for (int i = first; i <= last; ++i) sum = sum + shape[i];
    return (1.0 / (last - first + 1)) * sum;
}
}  // namespace

Constellation65 constellationFrom68(const Shape68& d) {
    Constellation65 p;
    // Brows, each image-left to image-right.
    for (int k = 0; k < 4; ++k) {
        p[k] = resample(d, {17, 18, 19, 20, 21}, k / 3.0);
        p[4 + k] = resample(d, {22, 23, 24, 25, 26}, k / 3.0);
    }
    // Eyes: from the image-left corner along the upper lid, back along the lower lid.
    for (int eye = 0; eye < 2; ++eye) {
        const int s = 36 + 6 * eye, t = 8 + 8 * eye;
        p[t + 0] = d[s + 0];
        p[t + 1] = d[s + 1];
        p[t + 2] = catmullRomMid(d[s + 0], d[s + 1], d[s + 2], d[s + 3]);
        p[t + 3] = d[s + 2];
        p[t + 4] = d[s + 3];
        p[t + 5] = d[s + 4];
        p[t + 6] = catmullRomMid(d[s + 3], d[s + 4], d[s + 5], d[s + 0]);
        p[t + 7] = d[s + 5];
    }
    // Outer lips: upper lip left to right, then the lower lip back from the right corner.
    for (int k = 0; k < 5; ++k) p[24 + k] = d[49 + k];
    p[29] = d[54];
    p[30] = resample(d, {54, 55, 56, 57}, 0.5);
    p[31] = d[57];
    p[32] = resample(d, {57, 58, 59, 48}, 0.5);
    p[33] = d[48];
    // Inner lips without their corners: upper left to right, lower right to left.
    for (int k = 0; k < 3; ++k) {
        p[34 + k] = d[61 + k];
        p[37 + k] = d[65 + k];
    }
    // Contour from the image-left ear over the chin (45) to the image-right ear.
    for (int k = 0; k <= 5; ++k) {
        p[40 + k] = resample(d, {0, 1, 2, 3, 4, 5, 6, 7, 8}, k / 5.0);
        p[45 + k] = resample(d, {8, 9, 10, 11, 12, 13, 14, 15, 16}, k / 5.0);
    }
    // Nose outline: flanks and alae synthesised outward from the base, which 53–57 copy.
    const Point2D leftOfBase = d[31] - d[33], rightOfBase = d[35] - d[33];
    p[51] = d[29] + leftOfBase;
    p[52] = d[30] + 1.1 * leftOfBase;
    for (int k = 0; k < 5; ++k) p[53 + k] = d[31 + k];
    p[58] = d[30] + 1.1 * rightOfBase;
    p[59] = d[29] + rightOfBase;
    // Nose crest from its top down to the tip.
    p[60] = d[27];
    p[61] = 0.5 * (d[28] + d[29]);
    p[62] = d[30];
    // Pupils at the centres of the eye contours.
    p[63] = mean(d, 36, 41);
    p[64] = mean(d, 42, 47);
    return p;
}

}  // namespace pellix::vision
