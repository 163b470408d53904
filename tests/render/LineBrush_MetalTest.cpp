#include <gtest/gtest.h>

#include <cmath>

#include "render/LineBrush_Metal.hpp"
#include "render/TileRegion.hpp"
#include "tests/render/BrushTestSupport.hpp"

using namespace pellix;
using test::Pixels;

namespace {

TEST(LineBrush, StartsAtTheDefaultSizeAndOpacity) {
    auto brush = MetalShader::make<LineBrush_Metal>(core::Size2D{16, 16}, 1.0f);
    EXPECT_EQ(brush->kBrushSize, 200);
    EXPECT_EQ(brush->getBrushSize(), 400);
    EXPECT_EQ(brush->brushColor, (std::array<float, 4>{}));
}

TEST(LineBrush, ScaleIsTheNearestWholeNumberHalved) {
    struct Case {
        float scale, size;
    };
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
    LineBrushMasks() {
        brush->brushTexture = test::flatStamp(8);
        brush->kBrushSize = 8;
        brush->setBrushColor(0, 1, 1);
        auto& resources = RenderingResources::shared();
        resources.clearTextureWithTexture(brush->brushDrawnTexture);
        resources.clearTextureWithTexture(brush->brushDrawnTexTemp);
    }
    void dab() { brush->renderLineFromPoint({16, 16}, {16, 16}); }
    static int mask(const gpu::TexturePtr& texture) { return Pixels(texture).blue(16, 16); }

    std::shared_ptr<LineBrush_Metal> brush = MetalShader::make<LineBrush_Metal>(core::Size2D{32, 32}, 1.0f);
};

TEST_F(LineBrushMasks, IntensityModeGathersDabsAndAppliesThemWithTheIntensity) {
    brush->lineBlendMode = LineBlendModeIntensity;
    const int gathered[] = {64, 128, 191, 255, 255};  // a quarter more each time, up to full
    for (const int expected : gathered) {
        dab();
        const int temp = mask(brush->brushDrawnTexTemp);
        EXPECT_NEAR(temp, expected, 1);
        EXPECT_NEAR(mask(brush->brushDrawnTexture), std::lround(temp * 0.6), 1);
    }
    EXPECT_EQ(Pixels(brush->brushDrawnTexture).alpha(2, 2), 0);  // outside the dab
}

TEST_F(LineBrushMasks, ANewIntensityAppliesTheGatheredDabsAtOnceInEitherMode) {
    brush->lineBlendMode = LineBlendModeIntensity;
    dab();
    dab();
    brush->lineBlendMode = LineBlendModeDirect;
    for (const float intensity : {1.0f, 0.25f, 0.0f, 0.6f}) {
        brush->setBrushDrawnTextureIntensity(intensity);
        EXPECT_EQ(brush->getBrushDrawnTextureIntensity(), intensity);
        EXPECT_NEAR(mask(brush->brushDrawnTexture), std::lround(128 * intensity), 1) << intensity;
    }
}

TEST_F(LineBrushMasks, DirectModeStampsTheMaskAndLeavesTheGathering) {
    dab();
    dab();
    EXPECT_NEAR(mask(brush->brushDrawnTexture), 128, 1);
    EXPECT_EQ(mask(brush->brushDrawnTexTemp), 0);
}

TEST_F(LineBrushMasks, ErasingInIntensityModeTakesTheGatheringAndTheMaskDown) {
    brush->lineBlendMode = LineBlendModeIntensity;
    for (int i = 0; i < 4; ++i) dab();
    brush->setBrushingMode(BrushingModeErasing);
    dab();
    EXPECT_EQ(mask(brush->brushDrawnTexTemp), 0);
    EXPECT_EQ(mask(brush->brushDrawnTexture), 0);
}

TEST(LineBrushDeathTest, AMissingStampFunctionStopsTheBrushAtCreation) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
    brush->setBrushDrawnTextureIntensity(0.3f);
    brush->renderLineFromPoint({6, 20}, {6, 28});
    EXPECT_TRUE(wholeApplied());
    brush->lineBlendMode = LineBlendModeDirect;
    brush->renderLineFromPoint({26, 4}, {26, 4});
    brush->lineBlendMode = LineBlendModeIntensity;
    brush->renderLineFromPoint({4, 4}, {4, 4});
    const Pixels afterDirect(brush->brushDrawnTexture);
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
    brush->texturesWritten(written);
    brush->setBrushDrawnTextureIntensity(0.5f);
    EXPECT_NEAR(Pixels(brush->brushDrawnTexture).blue(24, 6), 128, 1);
    EXPECT_EQ(Pixels(brush->brushDrawnTexture).blue(4, 28), 0);
    brush->clearTextures();
    brush->setBrushDrawnTextureIntensity(1);
    EXPECT_EQ(Pixels(brush->brushDrawnTexture).blue(24, 6), 0);
}
