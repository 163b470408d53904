// The reshape and refine brushes: the touch list as the finger fills it, and the picture dragged
// along the finger's path with a Gaussian fall-off, checked on a picture whose colours are the
// coordinates of its pixels (red = x, green = y), so every output pixel says where it read from.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "effects/ReshapeBlend_Metal.hpp"
#include "tests/effects/FaceTuningSupport.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix {
namespace {
using core::Point2D;

// At 256 every coordinate from 0 to 255 fits exactly in one colour byte; a larger side would wrap
// around.
constexpr int kSide = 256;

// Pixel (10, 20) is stored as blue 128, green 20, red 10, alpha 255. The picture is built once and
// shared, so tests must not write to it.
const img::Bitmap& coordinatePicture() {
    static const img::Bitmap picture = [] {
        cv::Mat m(kSide, kSide, CV_8UC4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) m.at<cv::Vec4b>(y, x) = {128, std::uint8_t(y), std::uint8_t(x), 255};
        return img::Bitmap(m);
    }();
    return picture;
}

// Makes a pass of the picture's own size and puts the picture into its current texture, which is
// what the brush reads from. Touches are normalised by the pass's size, so a different size would
// shift the stroke.
std::shared_ptr<ReshapeBlend_Metal> passOver(const img::Bitmap& picture, ReshapeType type) {
    auto pass = MetalShader::make<ReshapeBlend_Metal>(type, test::sizeOf(picture));
    pass->textureDrawer->drawWithTexture(test::textureOf(picture), pass->currentTexture());
    return pass;
}

// The canvas hands touches over with y measured from the bottom.
Point2D touch(const img::Bitmap& picture, double x, double y) { return {x, picture.height() - y}; }

// A stroke through picture points (top-left origin), drawn after every touch as the canvas does.
void stroke(ReshapeBlend_Metal& pass, const img::Bitmap& picture, const std::vector<Point2D>& points) {
    // Needs at least one point. A single point makes a touch that begins and ends without
    // dragging.
    pass.reshapeDrawTouchesBeganWithLocation(touch(picture, points[0].x, points[0].y));
    pass.drawWithTexture(nullptr, nullptr);
    for (std::size_t i = 1; i < points.size(); ++i) {
        // The new position comes first and the previous one second; the pass needs the previous
        // one to carry a stroke on when its list is full.
        pass.reshapeDrawTouchesMovedWithLocation(touch(picture, points[i].x, points[i].y),
                                                 touch(picture, points[i - 1].x, points[i - 1].y));
        pass.drawWithTexture(nullptr, nullptr);
    }
    pass.reshapeDrawTouchesEnded();
    pass.drawWithTexture(nullptr, nullptr);
}

// Where the output pixel (x, y) read from, minus its own place.
Point2D displacementAt(const img::Bitmap& out, int x, int y) {
    // Bytes lie in BGRA order, so p[2] is the source x and p[1] the source y. If pixel (122, 90)
    // shows red 110, the result is −12: its colour came from 12 pixels to the left.
    const std::uint8_t* p = out.mat().ptr<std::uint8_t>(y) + 4 * x;
    return {double(p[2]) - x, double(p[1]) - y};
}

// ---- The touch list ------------------------------------------------------------------------------

TEST(ReshapeBlend_MetalTest, EachTypeStartsWithItsFallOffAndAnEmptyList) {
    struct Case {
        ReshapeType type;
        int raw;
        float sigma;
        bool refine;
    };
    // The raw numbers are checked along with the settings, so reordering the enum fails here.
    for (const Case& c : {Case{ReshapeType::RESHAPE_1, 0, 0.15f, false}, Case{ReshapeType::RESHAPE_2, 1, 0.25f, false},
                          Case{ReshapeType::REFINE, 2, 0.12f, true}}) {
        SCOPED_TRACE(c.raw);
        auto pass = MetalShader::make<ReshapeBlend_Metal>(c.type, core::Size2D{40, 20});
        EXPECT_EQ(static_cast<int>(c.type), c.raw);
        EXPECT_FLOAT_EQ(pass->currentConsSigma, c.sigma);
        EXPECT_EQ(pass->refineFlag, c.refine);
        EXPECT_FLOAT_EQ(pass->currentReshapeArea, 0.7f);
        EXPECT_EQ(pass->listCount, 0);
        EXPECT_EQ(pass->listTouches, decltype(pass->listTouches){});
    }
}

TEST(ReshapeBlend_MetalTest, PointsAreNormalisedAndSeparatorsKeptAsTheyAre) {
    auto pass = MetalShader::make<ReshapeBlend_Metal>(ReshapeType::RESHAPE_1, core::Size2D{1000, 500});
    // 250 / 1000 = 0.25, and y is flipped to run from the top: 1 − 100 / 500 = 0.8.
    EXPECT_EQ(pass->normalizedPoint({250, 100}), (Point2D{0.25, 0.8}));
    EXPECT_TRUE(pass->addPointToListWith({250, 100}));
    EXPECT_TRUE(pass->addPointToListWith({-1, -1}));
    // A negative x is enough for the point to be stored unscaled, even with a positive y, and it
    // takes up an entry like any other.
    EXPECT_TRUE(pass->addPointToListWith({-3, 7}));
    EXPECT_EQ(pass->listCount, 3);
    const std::array<float, 6> expected{0.25f, 0.8f, -1, -1, -3, 7};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pass->listTouches.begin()));

    // The area is a radius of 3.5 times the brush size as a share of the picture: 40 × 3.5 / 1000
    // = 0.14. An infinite size ends at 0.7, the value a new pass starts with.
    pass->setReshapeAreaWithArea(40);
    EXPECT_FLOAT_EQ(pass->currentReshapeArea, 0.14f);
    pass->setReshapeAreaWithArea(std::numeric_limits<double>::infinity());
    EXPECT_FLOAT_EQ(pass->currentReshapeArea, 0.7f);
}

TEST(ReshapeBlend_MetalTest, AFullListRefusesMorePointsAndTouchesRestartIt) {
    const core::Size2D size{100, 100};
    // Fills the list to its capacity of 75 with points (0, 50) to (74, 50). Each block gets a
    // fresh pass, so swapped textures in one do not affect the next.
    auto filled = [&] {
        auto pass = MetalShader::make<ReshapeBlend_Metal>(ReshapeType::RESHAPE_1, size);
        for (int i = 0; i < 75; ++i) EXPECT_TRUE(pass->addPointToListWith({double(i), 50}));
        return pass;
    };
    {
        SCOPED_TRACE("a direct add");
        auto pass = filled();
        const auto before = pass->listTouches;
        EXPECT_FALSE(pass->addPointToListWith({1, 1}));
        EXPECT_EQ(pass->listCount, 75);
        EXPECT_EQ(pass->listTouches, before);
    }
    {
        SCOPED_TRACE("the 76th touch of a stroke continues from the 75th");
        auto pass = filled();
        // Both textures are noted before the move because a full list swaps them: the picture
        // drawn so far becomes the source of the next drag, and the old source becomes the target.
        const auto result = pass->blendTexture, current = pass->currentBlendTexture;
        pass->reshapeDrawTouchesMovedWithLocation({90, 40}, {74, 50});
        EXPECT_EQ(pass->currentTexture(), result);
        EXPECT_EQ(pass->blenedTexture(), current);
        // The restarted list holds the previous position (74, 50) as 0.74, 0.5 and then the new
        // one (90, 40) as 0.9, 0.6. Without the previous point the stroke would have a gap at the
        // restart.
        EXPECT_EQ(pass->listCount, 2);
        EXPECT_FLOAT_EQ(pass->listTouches[0], 0.74f);
        EXPECT_FLOAT_EQ(pass->listTouches[1], 0.5f);
        EXPECT_FLOAT_EQ(pass->listTouches[2], 0.9f);
        EXPECT_FLOAT_EQ(pass->listTouches[3], 0.6f);
    }
    {
        SCOPED_TRACE("a stroke ending on a full list");
        auto pass = filled();
        const auto result = pass->blendTexture;
        // There is no room for a separator, so the drawn result becomes the source and the list is
        // emptied instead.
        pass->reshapeDrawTouchesEnded();
        EXPECT_EQ(pass->listCount, 0);
        EXPECT_EQ(pass->currentTexture(), result);
    }
    {
        SCOPED_TRACE("a stroke beginning on a full list");
        auto pass = filled();
        const auto result = pass->blendTexture;
        // The new stroke has nothing to continue from, so the restarted list holds its first point
        // alone, with y = 1 − 20 / 100 = 0.8.
        pass->reshapeDrawTouchesBeganWithLocation({10, 20});
        EXPECT_EQ(pass->listCount, 1);
        EXPECT_EQ(pass->currentTexture(), result);
        EXPECT_FLOAT_EQ(pass->listTouches[1], 0.8f);
    }
    {
        SCOPED_TRACE("a move that goes nowhere");
        auto pass = MetalShader::make<ReshapeBlend_Metal>(ReshapeType::RESHAPE_1, size);
        pass->reshapeDrawTouchesBeganWithLocation({10, 20});
        // A move without distance adds no point, so a resting finger does not use up the list.
        // Ending the stroke then adds the separator as the second entry.
        pass->reshapeDrawTouchesMovedWithLocation({10, 20}, {10, 20});
        EXPECT_EQ(pass->listCount, 1);
        pass->reshapeDrawTouchesEnded();
        EXPECT_EQ(pass->listCount, 2);
        EXPECT_EQ(pass->listTouches[2], -1);
        EXPECT_EQ(pass->listTouches[3], -1);
    }
}

// ---- The drag ------------------------------------------------------------------------------------

// One short drag: the pixel under the finger's end shows what lay under its start, the rest of
// the brush follows with the type's Gaussian fall-off, and beyond the brush nothing changes.
TEST(ReshapeBlend_MetalTest, ADragMovesThePixelsUnderTheFingerWithAGaussianFallOff) {
    const img::Bitmap& picture = coordinatePicture();
    // Strength is the share of the finger's way that the picture follows: all of it for the
    // reshape types, half for refine.
    struct Case {
        ReshapeType type;
        double sigma, strength;
    };
    const Point2D from{110, 90}, to{122, 90};
    const double radius = 40 * 3.5;  // a 40-pixel brush
    for (const Case& c : {Case{ReshapeType::RESHAPE_1, 0.15, 1}, Case{ReshapeType::RESHAPE_2, 0.25, 1},
                          Case{ReshapeType::REFINE, 0.12, 0.5}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto pass = passOver(picture, c.type);
        pass->setReshapeAreaWithArea(40);
        stroke(*pass, picture, {from, to});
        const img::Bitmap out = test::bitmapOf(pass->blenedTexture());
        // The spread is the sigma times the radius, 0.15 × 140 = 21 pixels for the first type. The
        // rim is the Gaussian's height at the brush's edge, about 0.0003 for sigma 0.25.
        const double spread = c.sigma * radius, rim = std::exp(-radius * radius / (2 * spread * spread));
        int moved = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Distance is measured from the pixel's centre to the end of the drag, not to its
                // start.
                const double d = std::hypot(x + 0.5 - to.x, y + 0.5 - to.y);
                const Point2D seen = displacementAt(out, x, y);
                // From the radius outwards the pixels must be exactly as before, with no
                // tolerance.
                if (d >= radius) {
                    ASSERT_EQ(seen, (Point2D{0, 0})) << x << ", " << y;
                    continue;
                }
                // Taking the rim off and dividing by 1 − rim makes the fall-off 1 at the centre
                // and 0 at the edge, so there is no visible step. For the first type, 21 pixels
                // from the centre gives e^−0.5 ≈ 0.61 of the 12-pixel drag, about 7.3 pixels.
                const double push = c.strength * (to.x - from.x) *
                                    std::max(0.0, (std::exp(-d * d / (2 * spread * spread)) - rim) / (1 - rim));
                // A drag to the right makes pixels read from their left, hence the minus sign. One
                // level of tolerance covers interpolation and rounding to whole bytes.
                ASSERT_NEAR(seen.x, -push, 1.0) << x << ", " << y;
                ASSERT_NEAR(seen.y, 0, 1.0) << x << ", " << y;
                moved += seen.x != 0;
            }
        EXPECT_GT(moved, 300);
    }
}

// A stroke far longer than the list: the list is baked into the picture each time it fills and
// goes on from its last point, so what lay under the finger travels along the whole stroke.
TEST(ReshapeBlend_MetalTest, ALongStrokeIsBakedEachTimeTheListFillsAndCarriesThePictureAlong) {
    const img::Bitmap& picture = coordinatePicture();
    auto pass = passOver(picture, ReshapeType::RESHAPE_1);
    // The radius is 24 × 3.5 = 84 pixels, so row 190, about 90 below the stroke, lies outside the
    // brush.
    pass->setReshapeAreaWithArea(24);
    std::vector<Point2D> path;
    // The half pixels put each touch at a pixel's centre. The path has 171 points one pixel apart,
    // more than two lists' worth.
    for (int x = 40; x <= 210; x += 1) path.push_back({x + 0.5, 100.5});
    std::vector<std::int64_t> counts;
    pass->reshapeDrawTouchesBeganWithLocation(touch(picture, path[0].x, path[0].y));
    for (std::size_t i = 1; i < path.size(); ++i) {
        pass->reshapeDrawTouchesMovedWithLocation(touch(picture, path[i].x, path[i].y),
                                                  touch(picture, path[i - 1].x, path[i - 1].y));
        pass->drawWithTexture(nullptr, nullptr);
        // Move i leaves its count at index i − 1, with i + 1 points in the list until it first
        // fills: counts[0] is 2, and counts[73] follows the 75th point.
        counts.push_back(pass->listCount);
    }
    pass->reshapeDrawTouchesEnded();
    pass->drawWithTexture(nullptr, nullptr);
    EXPECT_EQ(counts[73], 75);  // the 75th point
    EXPECT_EQ(counts[74], 2);   // baked, then the 75th and the 76th
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 75);
    const img::Bitmap out = test::bitmapOf(pass->blenedTexture());
    const Point2D seen = displacementAt(out, 210, 100);
    // Pixel 210 must show a colour from x below 60, more than 150 pixels away. Had a restart gone
    // back to the original picture, the pull would cover only the part since the last bake.
    EXPECT_LT(210 + seen.x, 60);  // came from near the start, 170 pixels back
    EXPECT_NEAR(seen.y, 0, 2);
    // Rows beyond the brush stay as they were.
    for (int x = 0; x < kSide; ++x) ASSERT_EQ(displacementAt(out, x, 100 + 90), (Point2D{0, 0})) << x;
}

// The brush on the real portrait: a cheek pushed in with the reshape brush, the chin lifted with
// the refine brush.
TEST(ReshapeBlend_MetalTest, DragsOnThePortraitMoveTheFaceUnderTheBrush) {
    const img::Bitmap& picture = test::portraitBitmap();
    const auto faces = test::facesIn(picture);
    ASSERT_EQ(faces.size(), 1u);
    const auto& face = *faces[0];
    const Point2D cheek = face.pointAtIndex(42), chin = face.pointAtIndex(45);
    const Point2D nose = face.pointAtIndex(55);
    std::vector<Point2D> inwards, upwards;
    // Each path has 21 points. The cheek goes 30 % of the way towards the nose's x at constant
    // height; the chin rises 12 pixels, y growing downwards in the picture.
    for (int i = 0; i <= 20; ++i) {
        inwards.push_back({cheek.x + (nose.x - cheek.x) * 0.3 * i / 20, cheek.y});
        upwards.push_back({chin.x, chin.y - 12.0 * i / 20});
    }
    img::Bitmap results[2];
    int index = 0;
    for (auto [type, path] : {std::pair{ReshapeType::RESHAPE_1, inwards}, std::pair{ReshapeType::REFINE, upwards}}) {
        auto pass = passOver(picture, type);
        pass->setReshapeAreaWithArea(12);
        stroke(*pass, picture, path);
        results[index] = test::bitmapOf(pass->blenedTexture());
        const Point2D start = path.front(), end = path.back();
        // Far from the stroke the portrait is untouched; near it, it changed.
        const int far = 12 * 3.5 + 1;
        // The box around the stroke's two ends is widened by 43 pixels, the brush's radius of 12 ×
        // 3.5 = 42 plus one for the truncation to whole pixels.
        const cv::Rect zone(cv::Point(int(std::min(start.x, end.x)) - far, int(std::min(start.y, end.y)) - far),
                            cv::Point(int(std::max(start.x, end.x)) + far, int(std::max(start.y, end.y)) + far));
        EXPECT_EQ(test::changedOutside(picture, results[index], zone), 0);
        // An empty zone excludes nothing, so this counts changes over the whole portrait and fails
        // if the brush did nothing.
        EXPECT_GT(test::changedOutside(picture, results[index], {}), 100);
        ++index;
    }
    // The grown box is clipped to the picture because OpenCV throws on a region that reaches
    // outside the matrix.
    const cv::Rect around = test::grownBox(face, 0.2) & cv::Rect(0, 0, picture.width(), picture.height());
    cv::Mat row;
    // The original, the reshaped and the refined face stand side by side, enlarged three times for
    // a person to compare.
    cv::hconcat(std::vector<cv::Mat>{picture.mat()(around), results[0].mat()(around), results[1].mat()(around)}, row);
    cv::Mat larger;
    cv::resize(row, larger, {}, 3, 3, cv::INTER_CUBIC);
    img::Image::make(img::Bitmap(larger))->writePNG(test::outputPath("reshape_and_refine_portrait.png"));
}

// ---- Bad input -----------------------------------------------------------------------------------

TEST(ReshapeBlend_MetalTest, BrokenTouchesAndSettingsDragNothing) {
    const img::Bitmap& picture = coordinatePicture();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(ReshapeBlend_Metal&)> spoil;
    };
    // Each entry spoils one thing on a pass that already holds a valid drag; those that need bad
    // touches clear the list first, so that no good point is left to drag with.
    const Case cases[] = {
        {"an area that is not a number", [](ReshapeBlend_Metal& p) { p.currentReshapeArea = std::nanf(""); }},
        {"no area", [](ReshapeBlend_Metal& p) { p.currentReshapeArea = 0; }},
        {"a negative sigma", [](ReshapeBlend_Metal& p) { p.currentConsSigma = -0.15f; }},
        {"a negative count", [](ReshapeBlend_Metal& p) { p.listCount = -4; }},
        {"touches that are not numbers",
         [nan](ReshapeBlend_Metal& p) {
             p.resetTouchList();
             p.addPointToListWith({nan, 100});
             p.addPointToListWith({120, nan});
         }},
        {"touches left of the picture (stored as they come, like separators)",
         [](ReshapeBlend_Metal& p) {
             p.resetTouchList();
             p.addPointToListWith({-20, 100});
             p.addPointToListWith({-5, 100});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pass = passOver(picture, ReshapeType::RESHAPE_1);
        pass->setReshapeAreaWithArea(30);
        pass->addPointToListWith(touch(picture, 100, 100));
        pass->addPointToListWith(touch(picture, 120, 100));
        // Spoiling comes last, because setting the area or adding points afterwards would
        // overwrite what it broke. Left alone, the two points would drag the picture 20 pixels.
        c.spoil(*pass);
        pass->drawWithTexture(nullptr, nullptr);
        EXPECT_EQ(test::changedOutside(picture, test::bitmapOf(pass->blenedTexture()), {}), 0);
    }
    // A count past the list's end is read as a full list.
    auto pass = passOver(picture, ReshapeType::RESHAPE_1);
    pass->setReshapeAreaWithArea(30);
    pass->addPointToListWith(touch(picture, 100, 100));
    pass->addPointToListWith(touch(picture, 110, 100));
    pass->drawWithTexture(nullptr, nullptr);
    // The picture from the true count of two is the reference for the overlong count below.
    const img::Bitmap two = test::bitmapOf(pass->blenedTexture());
    // Separators fill the other 73 entries. They drag nothing, so reading all 75 must give the
    // same picture as the two real points.
    for (int i = 2; i < 75; ++i) pass->addPointToListWith({-1, -1});
    pass->listCount = 1000;
    pass->drawWithTexture(nullptr, nullptr);
    EXPECT_EQ(test::changedOutside(two, test::bitmapOf(pass->blenedTexture()), {}), 0);
}

}  // namespace
}  // namespace pellix
