/*
 * Paints with the line brush and reads its two textures back to check the mask. In intensity mode
 * dabs add up in brushDrawnTexTemp, and brushDrawnTexture receives that gathering times the
 * intensity; in direct mode dabs go straight into brushDrawnTexture. The fixture gives known dabs
 * on a 32 by 32 canvas, while separate tests check sizes, whole strokes by hash and a missing
 * shader function. The last tests check that applying the gathering piecemeal equals applying it
 * whole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/LineBrush_Metal.hpp"
#include "render/TileRegion.hpp"
#include "tests/render/BrushTestSupport.hpp"

using namespace pellix;
using test::Pixels;

namespace {

TEST(LineBrush, StartsAtTheDefaultSizeAndOpacity) {
    auto brush = MetalShader::make<LineBrush_Metal>(core::Size2D{16, 16}, 1.0f);
    EXPECT_EQ(brush->kBrushSize, 200);
    // getBrushSize() reports twice kBrushSize, here 2 * 200.
    EXPECT_EQ(brush->getBrushSize(), 400);
    EXPECT_EQ(brush->brushColor, (std::array<float, 4>{}));
}

TEST(LineBrush, ScaleIsTheNearestWholeNumberHalved) {
    struct Case {
        float scale, size;
    };
    // The scale is rounded first and then halved with the remainder dropped: 2.5 becomes 3 and
    // gives 1, 121.5 becomes 122 and gives 61. A scale of 1.4 becomes 1 and gives size 0.
    const Case cases[] = {{4, 2}, {3, 1}, {2.5f, 1}, {2.4f, 1}, {1.4f, 0}, {120, 60}, {121.5f, 61}};
    auto brush = MetalShader::make<LineBrush_Metal>(core::Size2D{16, 16}, 1.0f);
    for (const Case& c : cases) {
        brush->setBrushScale(c.scale);
        EXPECT_EQ(brush->kBrushSize, c.size) << c.scale;
        EXPECT_EQ(brush->getBrushSize(), 2 * c.size) << c.scale;
    }
}

// The canvas's set-up: cyan at a quarter opacity with dabs that cover their square fully.
class LineBrushMasks : public ::testing::Test {
protected:
    // The size is set through the field, so the rounding and halving of setBrushScale do not
    // apply. Both textures start at zero, so the values read later come from the test's own dabs.
    LineBrushMasks() {
        brush->brushTexture = test::flatStamp(8);
        brush->kBrushSize = 8;
        brush->setBrushColor(0, 1, 1);
        auto& resources = RenderingResources::shared();
        resources.clearTextureWithTexture(brush->brushDrawnTexture);
        resources.clearTextureWithTexture(brush->brushDrawnTexTemp);
    }
    // A segment whose ends coincide still stamps one dab. The centre of the 32-pixel canvas is
    // used, where view row 16 and texture row 16 agree although the two count from opposite ends.
    void dab() { brush->renderLineFromPoint({16, 16}, {16, 16}); }
    // Blue stands for the mask because the brush colour is cyan, which leaves red at zero.
    static int mask(const gpu::TexturePtr& texture) { return Pixels(texture).blue(16, 16); }

    std::shared_ptr<LineBrush_Metal> brush = MetalShader::make<LineBrush_Metal>(core::Size2D{32, 32}, 1.0f);
};

TEST_F(LineBrushMasks, IntensityModeGathersDabsAndAppliesThemWithTheIntensity) {
    brush->lineBlendMode = LineBlendModeIntensity;
    // One dab adds 255 / 4 = 63.75, so the sums round to 64, 128, 191 and 255, and the fifth dab
    // stays at 255 instead of wrapping.
    const int gathered[] = {64, 128, 191, 255, 255};  // a quarter more each time, up to full
    for (const int expected : gathered) {
        dab();
        const int temp = mask(brush->brushDrawnTexTemp);
        EXPECT_NEAR(temp, expected, 1);
        // The factor 0.6 is the intensity the brush has before a test sets one: a gathering of 128
        // shows as 77 in the mask.
        EXPECT_NEAR(mask(brush->brushDrawnTexture), std::lround(temp * 0.6), 1);
    }
    EXPECT_EQ(Pixels(brush->brushDrawnTexture).alpha(2, 2), 0);  // outside the dab
}

TEST_F(LineBrushMasks, ANewIntensityAppliesTheGatheredDabsAtOnceInEitherMode) {
    brush->lineBlendMode = LineBlendModeIntensity;
    dab();
    dab();
    // The dabs were gathered in the other mode, so this checks that a new intensity is applied
    // whatever mode is current.
    brush->lineBlendMode = LineBlendModeDirect;
    // After 0 the mask is empty, yet 0.6 must bring back 77: the result has to be worked out from
    // the gathering, not from the previous mask.
    for (const float intensity : {1.0f, 0.25f, 0.0f, 0.6f}) {
        brush->setBrushDrawnTextureIntensity(intensity);
        EXPECT_EQ(brush->getBrushDrawnTextureIntensity(), intensity);
        EXPECT_NEAR(mask(brush->brushDrawnTexture), std::lround(128 * intensity), 1) << intensity;
    }
}

TEST_F(LineBrushMasks, DirectModeStampsTheMaskAndLeavesTheGathering) {
    dab();
    dab();
    // Two dabs give 128 here, not 77: direct stamping does not pass through the intensity. The
    // mode is left as the brush starts with it.
    EXPECT_NEAR(mask(brush->brushDrawnTexture), 128, 1);
    EXPECT_EQ(mask(brush->brushDrawnTexTemp), 0);
}

TEST_F(LineBrushMasks, ErasingInIntensityModeTakesTheGatheringAndTheMaskDown) {
    brush->lineBlendMode = LineBlendModeIntensity;
    // Four dabs fill the gathering to 255, and the single erasing dab that follows must take it
    // down to 0.
    for (int i = 0; i < 4; ++i) dab();
    brush->setBrushingMode(BrushingModeErasing);
    dab();
    EXPECT_EQ(mask(brush->brushDrawnTexTemp), 0);
    EXPECT_EQ(mask(brush->brushDrawnTexture), 0);
}

// Strokes of the bundled stamp, painted and erased at several sizes, positions and opacities, as
// the dab kernel gives them: a faster one must give the very same bytes.
TEST(LineBrush, StrokesOfTheBundledStampKeepTheirBytes) {
    struct Case {
        const char* name;
        float scale, opacity;
        Point from, to;
        bool erasesMiddle;  // a second, erasing stroke across the first
        std::uint64_t bytes;  // FNV-1a of the mask
    };
    const Case cases[] = {
        {"small dabs", 20, 1, {10.3f, 12.7f}, {50.2f, 40.1f}, false, 11911365988359246065ull},
        {"large dabs", 120, 1, {30, 30}, {90, 70}, false, 3191702780688833673ull},
        {"a quarter opacity", 57, 0.25f, {20.5f, 80.25f}, {110.75f, 15.5f}, false, 8210871519715211449ull},
        {"erased across", 40, 0.6f, {5, 48}, {120, 48}, true, 5221719417439457994ull},
        {"off the edge", 90, 1, {-10, -5}, {20, 100}, false, 15101065196667169463ull},
        {"one-pixel dabs", 2, 1, {3, 3}, {60, 31}, false, 13957597321381007331ull},
    };
    for (const Case& c : cases) {
        // A new brush for every case keeps the size, mode and opacity of one stroke out of the
        // next.
        auto brush = MetalShader::make<LineBrush_Metal>(core::Size2D{128, 96}, 1.0f);
        auto& resources = RenderingResources::shared();
        resources.clearTextureWithTexture(brush->brushDrawnTexture);
        brush->setBrushScale(c.scale);
        brush->setBrushOpacity(c.opacity);
        brush->setBrushColor(0, 1, 1);
        brush->renderLineFromPoint(c.from, c.to);
        if (c.erasesMiddle) {
            brush->setBrushingMode(BrushingModeErasing);
            // The eraser runs down the full height at x = 64 and so crosses the painted stroke,
            // which lies at y = 48.
            brush->renderLineFromPoint({64, 0}, {64, 96});
        }
        const Pixels mask(brush->brushDrawnTexture);
        // Bytes are folded in by row, then column, then channel. The product wraps at 64 bits,
        // which is well defined for unsigned numbers. Another order or seed would change every
        // expected value in the table.
        std::uint64_t hash = 1469598103934665603ull;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                for (int k = 0; k < 4; ++k) hash = (hash ^ mask.at(x, y)[k]) * 1099511628211ull;
        EXPECT_EQ(hash, c.bytes) << c.name;
    }
}

TEST(LineBrushDeathTest, AMissingStampFunctionStopsTheBrushAtCreation) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The provider is replaced inside the child process, so the tests that follow in the parent
    // keep the complete library.
    EXPECT_DEATH(
        {
            gpu::Device::setDefaultLibraryProvider([] {
                auto library = shaders::makeDefaultLibrary();
                library->remove("lineBrush_fragment");
                return library;
            });
            MetalShader::make<LineBrush_Metal>(core::Size2D{8, 8}, 1.0f);
        },
        "lineBrush_fragment");
}

}  // namespace

TEST_F(LineBrushMasks, ApplyingOnlyWhereASegmentWentGivesTheWholeMask) {
    // Segments here and there, a change of intensity, a few direct dabs and back: after each,
    // the mask is what applying the whole gathering would give.
    brush->lineBlendMode = LineBlendModeIntensity;
    // Pixels copies the bytes when it is built, so `now` keeps the mask as the segment left it
    // while applyAlpha() rewrites the texture. The call also leaves the mask fully applied for the
    // next segment.
    const auto wholeApplied = [&] {
        const Pixels now(brush->brushDrawnTexture);
        brush->applyAlpha();
        const Pixels whole(brush->brushDrawnTexture);
        return std::equal(now.at(0, 0), now.at(0, 0) + 32 * 32 * 4, whole.at(0, 0));
    };
    brush->renderLineFromPoint({4, 4}, {12, 6});
    EXPECT_TRUE(wholeApplied());
    brush->renderLineFromPoint({20, 25}, {28, 30});
    EXPECT_TRUE(wholeApplied());
    // The new intensity must also reach the two earlier segments; if they kept the old one, the
    // comparison below would differ.
    brush->setBrushDrawnTextureIntensity(0.3f);
    brush->renderLineFromPoint({6, 20}, {6, 28});
    EXPECT_TRUE(wholeApplied());
    brush->lineBlendMode = LineBlendModeDirect;
    brush->renderLineFromPoint({26, 4}, {26, 4});
    brush->lineBlendMode = LineBlendModeIntensity;
    // This dab lies far from the direct one. The direct dab is not in the gathering, so it
    // vanishes only if the whole mask is applied again, not just the area around (4, 4).
    brush->renderLineFromPoint({4, 4}, {4, 4});
    const Pixels afterDirect(brush->brushDrawnTexture);
    // View points count rows from the bottom and Pixels from the top, so view row 4 is read at row
    // 28.
    EXPECT_EQ(afterDirect.blue(26, 32 - 4), 0) << "the whole mask was applied again after direct dabs";
    EXPECT_TRUE(wholeApplied());
}

TEST_F(LineBrushMasks, TheBrushAppliesWhereverItsTexturesWereWritten) {
    brush->lineBlendMode = LineBlendModeIntensity;
    brush->clearTextures();
    // Written behind the brush's back, then announced: the next application covers it.
    std::vector<std::uint8_t> white(8 * 8 * 4, 255);
    brush->brushDrawnTexTemp->replaceRegion({20, 2, 8, 8}, white.data(), 8 * 4);
    TileRegion written(32, 32);
    written.add({{20, 2}, {8, 8}});
    // The region uses the texture's own coordinates, the same as replaceRegion: columns 20 to 27
    // and rows 2 to 9. The texel (24, 6) lies inside and becomes 255 * 0.5, about 128.
    brush->texturesWritten(written);
    brush->setBrushDrawnTextureIntensity(0.5f);
    EXPECT_NEAR(Pixels(brush->brushDrawnTexture).blue(24, 6), 128, 1);
    EXPECT_EQ(Pixels(brush->brushDrawnTexture).blue(4, 28), 0);
    brush->clearTextures();
    // Full intensity would bring out anything left in the gathering, so a zero here shows that
    // clearTextures() emptied it too.
    brush->setBrushDrawnTextureIntensity(1);
    EXPECT_EQ(Pixels(brush->brushDrawnTexture).blue(24, 6), 0);
}
