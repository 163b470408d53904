#pragma once
// Smooth local warps over elliptic regions: what the face-tuning kernels are made of. Each region
// scales the picture about its centre (separately along its axis and across it) and moves it,
// both weighted by (1 − t²)² where t is the elliptic distance from the centre (1 at the rim).
// Outside every region the displacement is exactly zero, so those pixels stay as they were.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gpu/Math.hpp"

namespace pellix::shaders {

// Where a region lies: its centre and unit axis in pixels, its radii along and across the axis.
struct RegionShape {
    gpu::float2 centre;
    gpu::float2 axis;
    float along = 0, across = 0;
};

// What a region does, as an inverse map: the source of pixel p is
// p + w · (alongScale · (d·u) u + acrossScale · (d·v) v − move), d = p − centre, u the axis and
// v across it. Negative scales enlarge what lies in the region; `move` is how far its middle goes.
struct RegionChange {
    float alongScale = 0, acrossScale = 0;
    gpu::float2 move;
};

struct WarpRegion {
    float cx, cy, ux, uy, invAlong, invAcross;
    float alongScale, acrossScale, tx, ty;  // (tx, ty) = −move
    int x0, y0, x1, y1;                     // pixels the region may change, cut to the picture

    // The pixels of the row at centre height py whose centres lie inside the ellipse, with a
    // pixel to spare on each side; false when there are none.
    bool rowSpan(float py, int& first, int& last) const {
        // t² along the row is a·e² + b·e + c for e = px − cx.
        const float ey = py - cy;
        const float ia = invAlong * invAlong, ib = invAcross * invAcross;
        const float a = ux * ux * ia + uy * uy * ib;
        const float b = 2 * ey * uy * ux * (ia - ib);
        const float c = ey * ey * (uy * uy * ia + ux * ux * ib) - 1;
        const float disc = b * b - 4 * a * c;
        if (!(disc > 0)) return false;
        const float root = std::sqrt(disc);
        first = static_cast<int>(std::floor(cx + (-b - root) / (2 * a) - 0.5f)) - 1;
        last = static_cast<int>(std::ceil(cx + (-b + root) / (2 * a) - 0.5f)) + 1;
        return true;
    }
};

// A set of regions whose displacements add up, bounded so that the map never folds: the
// displacement's derivative stays below `kMaxSlope` everywhere, so distinct pixels always read
// distinct source points in the same orientation, whatever the sliders say.
class RegionWarp {
public:
    static constexpr int kMaxRegions = 8;
    static constexpr float kMaxSlope = 0.85f;

    // Regions that change nothing, or whose shape is degenerate, are left out.
    void add(const RegionShape& shape, const RegionChange& change) {
        if (count_ == kMaxRegions) return;
        if (change.alongScale == 0 && change.acrossScale == 0 && change.move.x == 0 && change.move.y == 0) return;
        if (!(shape.along >= 0.5f && shape.across >= 0.5f) || !finite(shape.centre) || !finite(shape.axis) ||
            !std::isfinite(shape.along) || !std::isfinite(shape.across) || !finite(change.move) ||
            !std::isfinite(change.alongScale) || !std::isfinite(change.acrossScale))
            return;
        shapes_[count_] = shape;
        changes_[count_] = change;
        ++count_;
    }

    // Limits the slope, then cuts each region's box to a picture of width × height.
    void finish(int width, int height) {
        float slope[kMaxRegions];
        for (int i = 0; i < count_; ++i) slope[i] = slopeBound(shapes_[i], changes_[i]);
        float worst = 0;
        for (int i = 0; i < count_; ++i) {
            float sum = slope[i];
            for (int j = 0; j < count_; ++j)
                if (j != i && boxesMeet(shapes_[i], shapes_[j])) sum += slope[j];
            worst = std::max(worst, sum);
        }
        const float damping = worst > kMaxSlope ? kMaxSlope / worst : 1.0f;
        int kept = 0;
        for (int i = 0; i < count_; ++i) {
            const RegionShape& s = shapes_[i];
            const RegionChange& c = changes_[i];
            WarpRegion r{s.centre.x, s.centre.y, s.axis.x, s.axis.y, 1 / s.along, 1 / s.across,
                         c.alongScale * damping, c.acrossScale * damping, -c.move.x * damping, -c.move.y * damping,
                         0, 0, 0, 0};
            const gpu::float2 half = halfExtent(s);
            r.x0 = clampedFloor(s.centre.x - half.x, width);
            r.x1 = clampedCeil(s.centre.x + half.x, width);
            r.y0 = clampedFloor(s.centre.y - half.y, height);
            r.y1 = clampedCeil(s.centre.y + half.y, height);
            if (r.x0 < r.x1 && r.y0 < r.y1) regions_[kept++] = r;
        }
        regionCount_ = kept;
    }

    int size() const { return regionCount_; }
    const WarpRegion& operator[](int i) const { return regions_[i]; }

    // The displacement at a point (pixels), summed over the regions; zero outside them all.
    gpu::float2 displacement(float px, float py) const {
        gpu::float2 d;
        for (int i = 0; i < regionCount_; ++i) accumulate(regions_[i], px, py, d);
        return d;
    }

    static void accumulate(const WarpRegion& r, float px, float py, gpu::float2& d) {
        const float ex = px - r.cx, ey = py - r.cy;
        const float du = ex * r.ux + ey * r.uy;   // along the axis
        const float dv = ey * r.ux - ex * r.uy;   // across it: v = (−uy, ux)
        const float tu = du * r.invAlong, tv = dv * r.invAcross;
        const float t2 = tu * tu + tv * tv;
        if (t2 >= 1) return;
        const float w = (1 - t2) * (1 - t2);
        const float a = r.alongScale * du, b = r.acrossScale * dv;
        d.x += w * (a * r.ux - b * r.uy + r.tx);
        d.y += w * (a * r.uy + b * r.ux + r.ty);
    }

private:
    static bool finite(gpu::float2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

    // The largest derivative of one region's displacement. With w = (1 − t²)², |w'| ≤ 4t(1 − t²)
    // and |∇t| ≤ 1 / (smaller radius), its scaling part is at most
    // max|scale| · max over s = t² of (1 − s)(1 + (4ρ − 1)s), ρ the ratio of the radii, and its
    // moving part |move| · max|w'| / (smaller radius), max|w'| = 8 / (3√3).
    static float slopeBound(const RegionShape& s, const RegionChange& c) {
        const float small = std::min(s.along, s.across), rho = std::max(s.along, s.across) / small;
        const float k = 4 * rho - 1;
        const float at = 0.5f * (1 - 1 / k);
        const float shape = (1 - at) * (1 + k * at);
        const float scale = std::max(std::abs(c.alongScale), std::abs(c.acrossScale));
        const float move = std::sqrt(c.move.x * c.move.x + c.move.y * c.move.y);
        return scale * shape + move * (8 / (3 * std::sqrt(3.0f))) / small;
    }

    static gpu::float2 halfExtent(const RegionShape& s) {
        const float ax = s.along * s.axis.x, ay = s.along * s.axis.y;
        const float bx = s.across * s.axis.y, by = s.across * s.axis.x;
        return {std::sqrt(ax * ax + bx * bx), std::sqrt(ay * ay + by * by)};
    }

    static bool boxesMeet(const RegionShape& a, const RegionShape& b) {
        const gpu::float2 ha = halfExtent(a), hb = halfExtent(b);
        return std::abs(a.centre.x - b.centre.x) < ha.x + hb.x && std::abs(a.centre.y - b.centre.y) < ha.y + hb.y;
    }

    static int clampedFloor(float v, int limit) {
        return static_cast<int>(std::clamp(std::floor(v), 0.0f, static_cast<float>(limit)));
    }
    static int clampedCeil(float v, int limit) {
        return static_cast<int>(std::clamp(std::ceil(v), 0.0f, static_cast<float>(limit)));
    }

    int count_ = 0;
    std::array<RegionShape, kMaxRegions> shapes_{};
    std::array<RegionChange, kMaxRegions> changes_{};
    int regionCount_ = 0;
    std::array<WarpRegion, kMaxRegions> regions_{};
};

}  // namespace pellix::shaders
