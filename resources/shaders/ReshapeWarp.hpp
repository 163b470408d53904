#pragma once
// The warp of the reshape and refine brushes: the picture dragged along the finger's path.
// Each segment of the path pushes what lies under the finger along the segment, with a Gaussian
// fall-off of width sigma × the brush radius, cut to nothing at the radius itself. Segments act
// in the order they were drawn (an inverse map applies the last one first), so something dragged
// along a long path follows the whole path.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu/Math.hpp"

namespace pellix::shaders {

// A segment's push, split so that no step can fold the picture: the end point of the step, how
// far it pushes, and how far from the end point the push is still worth a fraction of a pixel.
struct ReshapeStep {
    float x, y, moveX, moveY, reach2;
};

class ReshapeField {
public:
    static constexpr int kMaxPoints = 75;
    static constexpr float kRefineStrength = 0.5f;  // the refine brush moves half as far as the finger

    ReshapeField() = default;
    // `points` holds `pairs` normalised points of which the first `count` are in use: touches the
    // canvas handed over with y from the bottom, so (x / width, y / height) from the top left. A
    // pair with a negative x or a coordinate that is not finite ends a stroke. `area` is the brush
    // radius as a fraction of the picture's width.
    ReshapeField(float area, float sigma, std::int64_t count, const float* points, std::size_t pairs, bool refine,
                 int width, int height);

    bool empty() const { return steps_.empty(); }
    // Where the source of pixel position (px, py) lies, as a displacement; exactly zero where no
    // step reaches.
    gpu::float2 displacement(float px, float py) const;
    // The same for kLanes points at once (xs, ys in, displacements out), as the kernel evaluates
    // the nodes of a row.
    static constexpr int kLanes = 8;
    void displacements(float* xs, float* ys) const;

    // Pixels that may move, cut to the picture.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Spacing of the nodes at which the kernel evaluates the field, a third of the Gaussian's
    // width at most, so that interpolating between them stays well under a pixel off.
    int gridStep = 1;
    // Distinguishes fields built one after the other, for caches of evaluated nodes.
    std::uint64_t generation = 0;

private:
    void addSegment(gpu::float2 from, gpu::float2 to, float strength);

    std::vector<ReshapeStep> steps_;
    float inverseTwoVariance_ = 0;  // 1 / (2 (sigma · radius)²)
    float rimValue_ = 0;            // the Gaussian at the radius, taken off so the push ends at zero
    float rimScale_ = 1;            // 1 / (1 − rimValue_)
    float radius_ = 0;
    float maxStep_ = 0;
};

}  // namespace pellix::shaders
