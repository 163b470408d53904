// What the canvas brush and the accessories brush share: where dabs land, how erasing takes
// paint away, and how the colour follows the opacity.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "render/AccessoriesBrush_Metal.hpp"
#include "render/LineBrush_Metal.hpp"
#include "tests/render/BrushTestSupport.hpp"

using namespace pellix;
using test::Pixels;

namespace {

// Each test in this suite runs once per brush type, so what it states must hold for both brushes.
template <class Brush>
class StampBrush : public ::testing::Test {
protected:
    // A brush painting opaque white straight into its mask.
    std::shared_ptr<Brush> whiteBrush(double width, double height, float scale = 1) {
        auto brush = MetalShader::make<Brush>(core::Size2D{width, height}, scale);
        brush->lineBlendMode = LineBlendModeDirect;
        // A new brush has opacity 0.25, which would leave faint dabs. Full opacity and white make
        // a dab's solid pixels 255 in the mask, so tests can compare exact bytes.
        brush->setBrushOpacity(1);
        brush->setBrushColor(1, 1, 1);
        return brush;
    }
};

using Brushes = ::testing::Types<LineBrush_Metal, AccessoriesBrush_Metal>;
TYPED_TEST_SUITE(StampBrush, Brushes);

// The segment ends are in view points and get multiplied by the scale, while the sizes and centres
// are in canvas pixels. With scale 2, the point (5, 10) gives a first dab at (10, 20).
struct SegmentCase {
    const char* name;
    int width, height;  // canvas pixels
    float brushSize;
    float scale;
    Point from, to;                 // view points
    std::vector<Point> centres;     // expected dab centres, pixels
};

// Dabs start at the first point and advance by the spacing, stopping before the end point. For
// size 12 the spacing is 4, so a line from 10 to 30 stamps at 10, 14, 18, 22 and 26. The diagonal
// is 25 long with spacing 5, so each step moves by (3, 4). A segment of no length still gets one
// dab.
const SegmentCase kSegments[] = {
    {"horizontal, spacing 4", 48, 40, 12, 1, {10, 20}, {30, 20}, {{10, 20}, {14, 20}, {18, 20}, {22, 20}, {26, 20}}},
    {"vertical, spacing 4", 48, 40, 12, 1, {16, 8}, {16, 32}, {{16, 8}, {16, 12}, {16, 16}, {16, 20}, {16, 24}, {16, 28}}},
    {"points scaled to pixels", 48, 40, 12, 2, {5, 10}, {15, 10}, {{10, 20}, {14, 20}, {18, 20}, {22, 20}, {26, 20}}},
    {"size 5 spaces by 1", 48, 40, 5, 1, {10.5f, 20.5f}, {14.5f, 20.5f}, {{10.5f, 20.5f}, {11.5f, 20.5f}, {12.5f, 20.5f}, {13.5f, 20.5f}}},
    {"diagonal, spacing 5", 48, 40, 15, 1, {10.5f, 10.5f}, {25.5f, 30.5f},
     {{10.5f, 10.5f}, {13.5f, 14.5f}, {16.5f, 18.5f}, {19.5f, 22.5f}, {22.5f, 26.5f}}},
    {"size 200 spaces by 66", 400, 300, 200, 1, {100, 150}, {298, 150}, {{100, 150}, {166, 150}, {232, 150}}},
    {"a point stamps once", 48, 40, 12, 1, {20, 20}, {20, 20}, {{20, 20}}},
};

// The pixel a dot stamp's one opaque texel lands on for a dab centred at c (bottom-left origin).
std::pair<int, int> litPixel(Point c, float brushSize, int canvasHeight) {
    const float half = brushSize / 2;
    const int dot = static_cast<int>(brushSize) / 2;
    // Finds the dab's top left corner, turns y from bottom-up to top-down, and adds the offset of
    // the opaque texel. Size 12 at (10, 20) on a canvas 40 high gives x = 4 + 6 = 10 and y = 40 -
    // 26 + 6 = 20. Size 5 at (10.5, 20.5) gives x = 8 + 2 = 10 and y = 40 - 23 + 2 = 19.
    return {static_cast<int>(std::lround(c.x - half)) + dot,
            canvasHeight - static_cast<int>(std::lround(c.y + half)) + dot};
}

TYPED_TEST(StampBrush, DabsFallAlongTheSegmentAtTheSpacingAndLeaveTheEndPoint) {
    for (const SegmentCase& c : kSegments) {
        SCOPED_TRACE(c.name);
        auto brush = this->whiteBrush(c.width, c.height, c.scale);
        brush->kBrushSize = c.brushSize;
        // The stamp is as many texels wide as the dab is pixels wide, so its single opaque texel
        // covers one pixel and marks where the dab landed.
        brush->brushTexture = test::dotStamp(static_cast<int>(c.brushSize));
        brush->renderLineFromPoint(c.from, c.to);

        std::set<std::pair<int, int>> expected;
        for (const Point& centre : c.centres) expected.insert(litPixel(centre, c.brushSize, c.height));
        std::set<std::pair<int, int>> lit;
        const Pixels mask(brush->brushDrawnTexture);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (mask.alpha(x, y) != 0) {
                    lit.insert({x, y});
                    EXPECT_EQ(mask.alpha(x, y), 255) << x << ", " << y;
                }
        // Comparing whole sets catches a missing dab and a stray one alike, including a dab on the
        // end point.
        EXPECT_EQ(lit, expected);
    }
}

TEST(StampSpacing, IsAThirdOfTheDabSideAndAtLeastOne) {
    // The third is rounded down: 8 gives 2 and 200 gives 66. Sizes 0 and 1 would round to 0 and
    // are raised to 1, so the step along a segment is never zero.
    const std::pair<float, float> cases[] = {{5, 1}, {6, 2}, {8, 2}, {9, 3}, {200, 66}, {1, 1}, {0, 1}};
    for (const auto& [size, spacing] : cases) EXPECT_EQ(StampBrush_Metal::stampSpacing(size), spacing) << size;
}

TYPED_TEST(StampBrush, ErasingTheStrokeRemovesWhatPaintingPutThere) {
    auto brush = this->whiteBrush(96, 64);
    brush->setBrushColor(0, 1, 1);
    brush->kBrushSize = 30;
    // Size 30 spaces the dabs by 10, so they fall at x = 20, 30 and so on up to 70, and none at
    // 76. This is why the check of the solid core below ends at 66.
    const Point from{20, 32}, to{76, 32};
    brush->renderLineFromPoint(from, to);
    const Pixels painted(brush->brushDrawnTexture);
    brush->setBrushingMode(BrushingModeErasing);
    // The same segment and size put the erasing dabs on the same centres as the painted ones,
    // which the pixel-by-pixel comparison depends on.
    brush->renderLineFromPoint(from, to);
    const Pixels erased(brush->brushDrawnTexture);

    long paintedTotal = 0, erasedTotal = 0;
    for (int y = 0; y < painted.height; ++y)
        for (int x = 0; x < painted.width; ++x) {
            paintedTotal += painted.blue(x, y);
            erasedTotal += erased.blue(x, y);
            // Erasing may only lower a pixel. The soft rims need not reach zero, so they are
            // bounded here and by the total below, which must fall under a fifth of the painted
            // one.
            ASSERT_LE(erased.blue(x, y), painted.blue(x, y)) << x << ", " << y;
            ASSERT_LE(erased.alpha(x, y), painted.alpha(x, y)) << x << ", " << y;
        }
    // Along the stroke, where the stamps' solid cores overlap, nothing is left.
    for (int x = 20; x <= 66; ++x)
        for (int y = 28; y <= 36; ++y) {
            EXPECT_EQ(painted.blue(x, y), 255) << x << ", " << y;
            EXPECT_EQ(erased.alpha(x, y), 0) << x << ", " << y;
        }
    EXPECT_LT(erasedTotal * 5, paintedTotal);  // only traces of the soft rims stay
}

TYPED_TEST(StampBrush, ColourFollowsTheOpacity) {
    auto brush = MetalShader::make<TypeParam>(core::Size2D{8, 8}, 1.0f);
    EXPECT_EQ(brush->kBrushOpacity, 0.25f);
    brush->setBrushColor(1, 0, 0);
    // The colour is stored multiplied by the opacity, alpha included: red at 0.25 becomes (0.25,
    // 0, 0, 0.25).
    EXPECT_EQ(brush->brushColor, (std::array<float, 4>{0.25f, 0, 0, 0.25f}));
    brush->setBrushOpacity(0.5f);
    // A new opacity is applied to the selected colour, which stays at full strength. Scaling the
    // already reduced colour would give 0.125 instead of 0.5.
    EXPECT_EQ(brush->brushColor, (std::array<float, 4>{0.5f, 0, 0, 0.5f}));
    EXPECT_EQ(brush->colorSelected, (std::array<float, 4>{1, 0, 0, 1}));
}

TYPED_TEST(StampBrush, CreationStateIsTheCanvasSizedMasksAndTheBrushStamp) {
    auto brush = MetalShader::make<TypeParam>(core::Size2D{64.7, 48.2}, 2.0f);
    for (const auto& texture : {brush->brushDrawnTexture, brush->brushDrawnTexTemp}) {
        ASSERT_NE(texture, nullptr);
        // The size given is already in pixels: 64.7 is rounded down to 64, and the scale of 2 does
        // not enlarge the masks.
        EXPECT_EQ(texture->width(), 64);
        EXPECT_EQ(texture->height(), 48);
    }
    EXPECT_NE(brush->brushDrawnTexture, brush->brushDrawnTexTemp);
    ASSERT_NE(brush->brushTexture, nullptr);
    EXPECT_NE(brush->brushTexture, brush->texture);  // its own stamp, not the particle
    EXPECT_TRUE(brush->isBrushingMode(BrushingModeBrushing));
    EXPECT_EQ(brush->lineBlendMode, LineBlendModeDirect);
    EXPECT_EQ(brush->getBrushDrawnTextureIntensity(), 0.6f);
    EXPECT_EQ(brush->colorSelected, (std::array<float, 4>{}));
    EXPECT_FALSE(brush->pipelineState->blending());
}

TYPED_TEST(StampBrush, ASegmentWithoutAPlaceStampsNothing) {
    auto brush = this->whiteBrush(32, 32);
    brush->kBrushSize = 8;
    // An infinite end gives the segment an infinite length, and a NaN start gives it none that can
    // be compared. Both calls must return and leave the mask empty.
    brush->renderLineFromPoint({4, 4}, {INFINITY, 4});
    brush->renderLineFromPoint({NAN, 4}, {4, 4});
    const Pixels mask(brush->brushDrawnTexture);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) ASSERT_EQ(mask.alpha(x, y), 0);
}

TYPED_TEST(StampBrush, AScaleThatIsNotFiniteIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The brush is made with a finite scale, so the message has to come from the setter.
    EXPECT_DEATH(MetalShader::make<TypeParam>(core::Size2D{8, 8}, 1.0f)->setBrushScale(NAN), "finite");
}

}  // namespace
