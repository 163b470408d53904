/*
 * Checks how the accessories brush derives its size from a scale and where its stamps go. A stroke
 * writes straight to the drawn mask and not to the temporary texture, whatever the line blend mode
 * says, and the intensity is a stored value that does not touch the paint.
 */
#include <gtest/gtest.h>

#include "render/AccessoriesBrush_Metal.hpp"
#include "tests/render/BrushTestSupport.hpp"

using namespace pellix;
using test::Pixels;

namespace {

TEST(AccessoriesBrush, ScaleIsTheNearestWholeNumberOfItsShareOf150) {
    struct Case {
        float scale, size;
    };
    // The size is 150 times the scale, rounded: 0.333 gives 49.95 and so 50, while 0.25 gives
    // 37.5, where the half goes up to 38.
    const Case cases[] = {{1, 150}, {0.5f, 75}, {0.333f, 50}, {0.25f, 38}, {2, 300}};
    auto brush = MetalShader::make<AccessoriesBrush_Metal>(core::Size2D{16, 16}, 1.0f);
    EXPECT_EQ(brush->kBrushSize, 150);
    for (const Case& c : cases) {
        brush->setBrushScale(c.scale);
        EXPECT_EQ(brush->kBrushSize, c.size) << c.scale;
    }
}

TEST(AccessoriesBrush, StampsAlwaysLandInTheMaskAndTheIntensityIsOnlyKept) {
    auto brush = MetalShader::make<AccessoriesBrush_Metal>(core::Size2D{32, 32}, 1.0f);
    brush->brushTexture = test::flatStamp(8);
    brush->kBrushSize = 8;
    brush->setBrushOpacity(1);
    brush->setBrushColor(1, 1, 1);
    brush->lineBlendMode = LineBlendModeIntensity;  // stored, never read
    brush->renderLineFromPoint({16, 16}, {16, 16});
    EXPECT_EQ(Pixels(brush->brushDrawnTexture).blue(16, 16), 255);
    EXPECT_EQ(Pixels(brush->brushDrawnTexTemp).blue(16, 16), 0);

    // Lowering the intensity after the stroke must leave the painted pixel at its full 255.
    brush->setBrushDrawnTextureIntensity(0.1f);
    EXPECT_EQ(brush->getBrushDrawnTextureIntensity(), 0.1f);
    EXPECT_EQ(Pixels(brush->brushDrawnTexture).blue(16, 16), 255);
}

}  // namespace
