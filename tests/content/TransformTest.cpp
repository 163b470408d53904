#include <gtest/gtest.h>

#include <numbers>

#include "content/Transform.hpp"

using namespace pellix;

namespace {
void expectPoint(const gpu::float4& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
    EXPECT_NEAR(p.z, z, 1e-5);
    EXPECT_NEAR(p.w, 1, 1e-6);
}
}  // namespace

TEST(Transform, DefaultIsTheIdentity) {
    const auto m = Transform{}.matrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ((&m.columns[c].x)[r], c == r ? 1.0f : 0.0f);
}

TEST(Transform, RotatesThenScalesThenTranslates) {
    Transform t;
    t.position = {10, 20, 0};
    t.rotation = {0, 0, std::numbers::pi_v<float> / 2};
    t.scale = {2, 3, 1};
    // (1, 0) turns to (0, 1), scales to (0, 3), moves to (10, 23): the scale follows the rotation.
    expectPoint(t.matrix() * gpu::float4{1, 0, 0, 1}, 10, 23, 0);
    // A stamp matrix: the quad's corner (1, 1) lands at the dab's corner.
    Transform stamp;
    stamp.position = {2 * 0.25f - 1, 1 - 2 * 0.5f, 0};
    stamp.scale = {0.1f, 0.2f, 0};
    expectPoint(stamp.matrix() * gpu::float4{1, 1, 0, 1}, -0.4f, 0.2f, 0);
}
