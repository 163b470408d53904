/*
 * Builds a model matrix as a product of five simple ones, written as rows for reading and turned
 * into columns by fromRows.
 */
#include "content/Transform.hpp"

#include <cmath>

namespace pellix {
namespace {
// Builds a matrix from rows, stored column-major.
gpu::float4x4 fromRows(const float r[4][4]) {
    gpu::float4x4 m;
    // Column c gathers the c-th value of each row, so position.x, at row 0 and column 3, ends up
    // first in the last column.
    for (int c = 0; c < 4; ++c) m.columns[c] = {r[0][c], r[1][c], r[2][c], r[3][c]};
    return m;
}
}  // namespace

gpu::float4x4 Transform::matrix() const {
    const float cx = std::cos(rotation.x), sx = std::sin(rotation.x);
    const float cy = std::cos(rotation.y), sy = std::sin(rotation.y);
    const float cz = std::cos(rotation.z), sz = std::sin(rotation.z);
    const float rx[4][4] = {{1, 0, 0, 0}, {0, cx, -sx, 0}, {0, sx, cx, 0}, {0, 0, 0, 1}};
    const float ry[4][4] = {{cy, 0, sy, 0}, {0, 1, 0, 0}, {-sy, 0, cy, 0}, {0, 0, 0, 1}};
    const float rz[4][4] = {{cz, -sz, 0, 0}, {sz, cz, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float s[4][4] = {{scale.x, 0, 0, 0}, {0, scale.y, 0, 0}, {0, 0, scale.z, 0}, {0, 0, 0, 1}};
    const float t[4][4] = {{1, 0, 0, position.x}, {0, 1, 0, position.y}, {0, 0, 1, position.z}, {0, 0, 0, 1}};
    // The rightmost matrix acts first: rotation z, y, x, then scale, then translation. Without
    // rotation, x = 1 with scale 2 and position 5 gives 1 · 2 + 5 = 7. Swapping factors changes
    // the result.
    return fromRows(t) * fromRows(s) * fromRows(rx) * fromRows(ry) * fromRows(rz);
}

}  // namespace pellix
