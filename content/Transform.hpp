#pragma once
#include "platform/gpu/Math.hpp"

namespace pellix {

struct float3 {
    float x = 0, y = 0, z = 0;
};

// Position, rotation (radians about x, y and z) and scale, as a 4 × 4 model matrix.
struct Transform {
    float3 position{0, 0, 0};
    float3 rotation{0, 0, 0};
    float3 scale{1, 1, 1};

    // Translation · scale · rotation x · rotation y · rotation z, column-major for column vectors.
    gpu::float4x4 matrix() const;
};

}  // namespace pellix
