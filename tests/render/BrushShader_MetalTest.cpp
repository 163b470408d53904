/*
 * Tests a brush shader made with the line brush's two shader functions: the state a fresh brush
 * holds, its point and colour arithmetic, and its mode queries. The death tests run their
 * statement in a child process, where a mode asked for too early or an unreadable stamp picture
 * must end the program with a telling message.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "render/BrushShader_Metal.hpp"
#include "tests/render/BrushTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;

namespace {

std::shared_ptr<BrushShader_Metal> baseBrush(float scale) {
    return MetalShader::make<BrushShader_Metal>(core::Size2D{100, 50}, scale, "lineBrush_vertex", "lineBrush_fragment");
}

TEST(BrushShader, BlendsItsStampsOverTheTarget) {
    auto brush = baseBrush(2);
    ASSERT_NE(brush->pipelineState, nullptr);
    EXPECT_TRUE(brush->pipelineState->blending());
    ASSERT_NE(brush->texture, nullptr);
    EXPECT_EQ(brush->brushTexture, brush->texture);
    EXPECT_EQ(brush->texture->width(), 64);  // the particle picture
    EXPECT_FALSE(brush->brushMode.has_value());
    EXPECT_EQ(brush->brushColor, (std::array<float, 4>{}));
}

TEST(BrushShader, MapsViewPointsToPixelsAndPixelsToClipSpace) {
    auto brush = baseBrush(2);
    EXPECT_EQ(brush->scaleFactor(), 2);
    EXPECT_EQ(brush->scaledPoint({3, 4.5f}), Point(6, 9));
    const gpu::float4x4 m = brush->MVPMatrix.value();
    EXPECT_EQ((m * gpu::float4{0, 0, 0, 1}), (gpu::float4{-1, -1, 0, 1}));
    // The scale is 2, yet (100, 50) lands on the clip corner (1, 1): the matrix spans the size
    // given at creation, not that size times the scale.
    EXPECT_EQ((m * gpu::float4{100, 50, 0, 1}), (gpu::float4{1, 1, 0, 1}));
}

TEST(BrushShader, ColourIsAThirdOfEachComponentWithAlphaAThird) {
    auto brush = baseBrush(1);
    brush->setBrushColor(0.3f, 0.6f, 0.9f);
    constexpr float third = 0.33333334f;
    // The comparison is exact, so the expected values repeat the float multiplication; a full
    // component of 1 would give 0.33333334, the same as alpha.
    EXPECT_EQ(brush->brushColor, (std::array<float, 4>{0.3f * third, 0.6f * third, 0.9f * third, third}));
}

TEST(BrushShader, ModeQueriesFollowTheModeSetLast) {
    auto brush = baseBrush(1);
    EXPECT_FALSE(brush->isBrushingMode(BrushingModeBrushing));
    EXPECT_FALSE(brush->isBrushingMode(BrushingModeErasing));
    brush->setBrushingMode(BrushingModeErasing);
    EXPECT_TRUE(brush->isBrushingMode(BrushingModeErasing));
    EXPECT_EQ(brush->brushingMode(), BrushingModeErasing);
}

TEST(BrushShaderDeathTest, AskingForAModeBeforeOneWasSetIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(baseBrush(1)->brushingMode(), "brushingMode");
}

// A damaged installation: the brush picture is there but cannot be read. The brush says so and
// the program ends with an error, not a signal.
TEST(BrushShaderDeathTest, AnUnreadableBrushPictureEndsTheProgramWithAClearError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempRoot root;
    // The stream is a temporary, so the file is flushed and closed before the brush looks for it.
    std::ofstream(root.path() / "Particle.png", std::ios::binary) << "\x89PNG\r\n\x1a\n cut short";
    ::setenv("PELLIX_RESOURCES", root.path().c_str(), 1);
    EXPECT_EXIT(baseBrush(1), testing::ExitedWithCode(1),
                "The brush picture \"Particle.png\" in the bundle is unreadable: .*Particle.png");
    ::unsetenv("PELLIX_RESOURCES");
}

}  // namespace
