/*
 * Checks the base blend pass: it owns a result texture and a current texture, draws a picture into
 * the result through a fragment function, and can take a mask that limits where the draw shows.
 * For a masked draw the current texture must be filled first, since it supplies the pixels the
 * mask leaves alone. The tests read the result back as bytes and compare it with the expected mix,
 * first for a real brush stroke and then for single marked pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/BaseBlend_Metal.hpp"
#include "render/LineBrush_Metal.hpp"
#include "tests/render/BrushTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using test::Pixels;

namespace {

class BaseBlend : public ::testing::Test {
protected:
    // Passes are made from function names, so the library that holds the mask blend must be
    // installed before the first test of the suite makes one.
    static void SetUpTestSuite() { test::installLibraryWithMaskBlend(); }

    static std::shared_ptr<BaseBlend_Metal> pass(const char* fragment, core::Size2D size) {
        return MetalShader::make<BaseBlend_Metal>("common_vertex_func", fragment, size);
    }
    // Colours are given here as red, green, blue, alpha, while pixels read back below come as
    // blue, green, red, alpha.
    static gpu::TexturePtr filled(core::Size2D size, std::array<float, 4> colour) {
        auto texture = resources().getTextureOf(size);
        resources().clearTextureWithTexture(texture, colour);
        return texture;
    }
    static RenderingResources& resources() { return RenderingResources::shared(); }
};

TEST_F(BaseBlend, MakesTwoTexturesOfItsSizeAndSwitchesThem) {
    // A fractional size is cut down to whole pixels for the textures, 40.9 to 40 and 30.2 to 30,
    // while the pass keeps the size as given.
    auto blend = pass("basic_fragment", {40.9, 30.2});
    ASSERT_NE(blend->blendTexture, nullptr);
    ASSERT_NE(blend->currentBlendTexture, nullptr);
    EXPECT_NE(blend->blendTexture, blend->currentBlendTexture);
    EXPECT_EQ(blend->blenedTexture()->width(), 40);
    EXPECT_EQ(blend->currentTexture()->height(), 30);
    EXPECT_EQ(blend->size, (core::Size2D{40.9, 30.2}));
    EXPECT_NE(blend->textureDrawer, nullptr);

    const auto result = blend->blendTexture, current = blend->currentBlendTexture;
    // Switching exchanges the two textures without making new ones, so a second switch restores
    // the first arrangement.
    blend->switchTexture();
    EXPECT_EQ(blend->blenedTexture(), current);
    EXPECT_EQ(blend->currentTexture(), result);
    blend->switchTexture();
    EXPECT_EQ(blend->blenedTexture(), result);
    EXPECT_EQ(blend->currentTexture(), current);
}

TEST_F(BaseBlend, ADrawWithoutAMaskFillsTheResultWithTheFragmentOutput) {
    auto blend = pass("basic_fragment", {24, 16});
    // The result starts red, so a pixel the draw missed, or one mixed with what was there, would
    // show. The half values come back as 128, since 0.5 x 255 is 127.5 and rounds up.
    resources().clearTextureWithTexture(blend->blendTexture, {1, 0, 0, 1});
    blend->drawWithTexture(filled({24, 16}, {0, 0.5f, 0, 0.5f}), nullptr);
    const Pixels result(blend->blenedTexture());
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            const std::uint8_t* p = result.at(x, y);
            ASSERT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{0, 128, 0, 128}));
        }
}

TEST_F(BaseBlend, TheScreenDrawAndTheLandmarkHookOfTheBaseChangeNothing) {
    auto blend = pass("basic_fragment", {8, 8});
    resources().clearTextureWithTexture(blend->blendTexture, {0, 0, 1, 1});
    std::vector<float> landmarks = {0.25f, 0.5f};
    blend->updateLandmarks(landmarks);
    // The call with the third argument is the screen draw. In the base it does nothing, so the
    // white picture must not reach the result, which stays blue with its red byte at 0.
    blend->drawWithTexture(filled({8, 8}, {1, 1, 1, 1}), nullptr, nullptr);
    EXPECT_EQ(landmarks, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(Pixels(blend->blenedTexture()).blue(3, 3), 255);
    EXPECT_EQ(Pixels(blend->blenedTexture()).at(3, 3)[2], 0);
}

// A stroke painted as the canvas paints (cyan, gathered and applied with the drawn intensity)
// is the mask of a pass that moves the portrait towards a processed picture.
TEST_F(BaseBlend, APassDrawsThroughTheStrokeMaskAndLeavesEveryOtherPixelAsItWas) {
    auto portrait = img::Image::load(test::dataPath("portrait.png"));
    ASSERT_TRUE(portrait) << portrait.error();
    auto picture = resources().getTextureFrom(*portrait);
    const core::Size2D size{double(picture->width()), double(picture->height())};
    auto brush = MetalShader::make<LineBrush_Metal>(size, 1.0f);
    resources().clearTextureWithTexture(brush->brushDrawnTexture);
    resources().clearTextureWithTexture(brush->brushDrawnTexTemp);
    brush->lineBlendMode = LineBlendModeIntensity;
    brush->setBrushOpacity(1);
    brush->setBrushColor(0, 1, 1);
    brush->setBrushScale(80);  // dabs of 40 pixels
    const Point a{120, 300}, b{380, 220}, c{400, 100};
    brush->renderLineFromPoint(a, b);
    brush->renderLineFromPoint(b, c);

    auto blend = pass(test::kMaskBlendFunction, size);
    const auto processed = filled(size, {1, 0, 1, 1});
    // The portrait goes into the current texture before the draw, because that is what the magenta
    // is mixed with.
    blend->textureDrawer->drawWithTexture(picture, blend->currentTexture());
    blend->drawWithTexture(processed, brush->brushDrawnTexture);

    const Pixels before(picture), mask(brush->brushDrawnTexture), after(blend->blenedTexture());
    // Dabs reach at most half a side (and a pixel of filtering) from the stroke's centre line.
    auto nearStroke = [&](int x, int y) {
        // Stroke points count y from the bottom and pixel rows from the top, so the pixel's centre
        // is flipped: row 0 lies half a pixel below the full height.
        const Point p{x + 0.5f, float(mask.height) - (y + 0.5f)};
        auto distance = [&](Point s, Point e) {
            const float dx = e.x - s.x, dy = e.y - s.y;
            // The pixel's projection onto the segment, with 0 at its start and 1 at its end.
            // Clamping measures pixels beyond an end from that end point.
            const float t = std::clamp(((p.x - s.x) * dx + (p.y - s.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            return Point(s.x + dx * t, s.y + dy * t).distance(p);
        };
        // A square dab of 40 reaches furthest at its corners, half its diagonal: 40 x 0.707 is
        // about 28.3, and 1 more for filtering.
        return std::min(distance(a, b), distance(b, c)) <= 40 * std::sqrt(0.5f) + 1;
    };
    int changed = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const int cover = mask.blue(x, y);
            ASSERT_LE(cover, 153) << x << ", " << y;  // the stroke applied with intensity 0.6
            if (cover == 0) {
                // Uncovered pixels must match to the byte, with no tolerance, so that an edit
                // never alters the picture outside its stroke.
                ASSERT_EQ(std::memcmp(after.at(x, y), before.at(x, y), 4), 0) << x << ", " << y;
                continue;
            }
            ASSERT_TRUE(nearStroke(x, y)) << x << ", " << y;
            ++changed;
            const int magenta[4] = {255, 0, 255, 255};  // blue, green, red, alpha
            for (int k = 0; k < 4; ++k) {
                const int was = before.at(x, y)[k];
                // A linear mix by coverage: a blue byte of 100 under cover 153 moves 0.6 of the
                // way to 255 and becomes 193.
                ASSERT_NEAR(after.at(x, y)[k], was + (magenta[k] - was) * cover / 255.0, 1)
                    << x << ", " << y << " channel " << k;
            }
        }
    // The segments are about 272 and 122 long, so 40 wide they cover some 15,700 pixels. The lower
    // bound leaves room for their overlap and faint edges, yet fails if a segment is missing.
    EXPECT_GT(changed, 12000);  // about 390 pixels of stroke, 40 wide
    const auto image = resources().imageFrom(blend->blenedTexture());
    EXPECT_TRUE(image->writePNG(test::outputPath("base_blend_through_stroke.png")));
}

// Only the mask's blue byte is its coverage, wherever a covered pixel falls among empty ones
// (the blend skips empty stretches), and every pixel of the result is drawn afresh.
TEST_F(BaseBlend, OnlyTheMasksBlueCoversAndLonePixelsAnywhereInARowAreBlended) {
    const core::Size2D size{200, 3};
    const auto picture = filled(size, {0.2f, 0.4f, 0.6f, 1});
    const auto processed = filled(size, {1, 0, 1, 1});
    struct Mark {
        int x;
        std::array<std::uint8_t, 4> mask;  // blue, green, red, alpha
        int cover;
    };
    // The marks sit at both ends of the row and on either side of 64 and 128, where a blend that
    // works in stretches could lose a pixel. Those with cover 0 have other channels set but no
    // blue, and must leave the picture unchanged.
    const Mark marks[] = {{0, {255, 0, 0, 0}, 255},    {5, {0, 255, 255, 255}, 0}, {63, {128, 0, 0, 0}, 128},
                          {64, {1, 0, 0, 0}, 1},      {65, {0, 0, 0, 200}, 0},    {127, {0, 90, 0, 0}, 0},
                          {128, {200, 200, 0, 0}, 200}, {199, {77, 0, 0, 77}, 77}};
    std::vector<std::uint8_t> mask(200 * 3 * 4, 0);
    // The offset of 200 skips row 0, so a mark at x = 5 starts at byte (200 + 5) x 4 = 820.
    for (const Mark& m : marks) std::memcpy(&mask[(200 + m.x) * 4], m.mask.data(), 4);  // the middle row
    auto maskTexture = resources().getTextureOf(size);
    maskTexture->replaceRegion({0, 0, 200, 3}, mask.data(), 200 * 4);

    auto blend = pass(test::kMaskBlendFunction, size);
    blend->textureDrawer->drawWithTexture(picture, blend->currentTexture());
    // An unrelated colour is left in the result, so a skipped empty stretch that was not filled
    // from the current texture would be seen.
    resources().clearTextureWithTexture(blend->blendTexture, {0.9f, 0.9f, 0.1f, 0.5f});
    blend->drawWithTexture(processed, maskTexture);
    const Pixels before(picture), after(blend->blenedTexture());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 200; ++x) {
            int cover = 0;
            for (const Mark& m : marks)
                if (y == 1 && m.x == x) cover = m.cover;
            const int magenta[4] = {255, 0, 255, 255};
            for (int k = 0; k < 4; ++k) {
                const int was = before.at(x, y)[k];
                // The tolerance allows just the rounding to a whole byte: red 51 at cover 128
                // works out at 51 + 204 x 128 / 255, about 153.4, so 153 passes and 154 does not.
                ASSERT_NEAR(after.at(x, y)[k], was + (magenta[k] - was) * cover / 255.0, 0.5001)
                    << x << ", " << y << " channel " << k;
            }
        }
}

TEST(BaseBlendDeathTest, AskingForAnAbsentTextureIsFatal) {
    // In this style the child process runs the test binary afresh instead of carrying on from a
    // fork, which matters once threads exist. The pass is therefore made inside the statement. The
    // expected text means the message must name the accessor that was called.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto blend = MetalShader::make<BaseBlend_Metal>("common_vertex_func", "basic_fragment", core::Size2D{4, 4});
            blend->blendTexture = nullptr;
            blend->blenedTexture();
        },
        "blenedTexture");
}

}  // namespace
