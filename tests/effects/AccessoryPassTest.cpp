// The accessory drawn into the accessories layer's drawable: where its corners land, how the
// inside follows, opacity, the erase mask, corner orders and shapes that are no proper shape.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "effects/AccessoriesBlend_Metal.hpp"
#include "tests/effects/EffectsTestSupport.hpp"

namespace pellix {
namespace {

using filters::test::pixel;

// Channels are in BGRA order, so index 2 is red and index 3 is alpha, as the opacity and mask
// tests rely on. kNothing has alpha 0 as well, so a pixel counts as undrawn only when all four
// bytes are zero; opaque black would not match it.
const cv::Vec4b kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255}, kYellow{0, 255, 255, 255},
    kWhite{255, 255, 255, 255}, kNothing{0, 0, 0, 0};

// A 64 × 64 accessory: quadrants red (top left), green, blue, yellow (clockwise) and a white
// square in the middle.
img::ImagePtr quadrantPicture() {
    // The matrix starts with undefined contents; the four quadrants together cover all of it.
    // White has to be filled last, because its square from 24 to 40 overlaps all four quadrants.
    cv::Mat m(64, 64, CV_8UC4);
    m(cv::Rect(0, 0, 32, 32)).setTo(cv::Scalar(kRed));
    m(cv::Rect(32, 0, 32, 32)).setTo(cv::Scalar(kGreen));
    m(cv::Rect(32, 32, 32, 32)).setTo(cv::Scalar(kBlue));
    m(cv::Rect(0, 32, 32, 32)).setTo(cv::Scalar(kYellow));
    m(cv::Rect(24, 24, 16, 16)).setTo(cv::Scalar(kWhite));
    return img::Image::make(img::Bitmap(m));
}

// A point in drawable pixels with y growing downwards. Whole numbers are pixel borders, so the
// centre of pixel 0 is at 0.5.
struct P {
    double x, y;
};

// A pass over a drawable of the size, holding the picture as the accessories layer puts it there:
// stretched over the pass's current texture.
struct Layer {
    // The drawable comes from its member initialiser and already exists when this body runs. The
    // pass is made here because it needs the size. The default picture is built anew for each
    // Layer.
    Layer(int width, int height, const img::ImagePtr& picture = quadrantPicture()) : width(width), height(height) {
        drawable->setDrawableSize(width, height);
        pass = MetalShader::make<AccessoriesBlend_Metal>(core::Size2D{double(width), double(height)});
        // The picture fills the pass's texture whatever its own size, so positions in it are
        // meaningful only as fractions from 0 to 1. That is why the expected colours below are
        // worked out in (u, v) and not in picture pixels.
        pass->textureDrawer->drawWithTexture(test::textureOf(picture), pass->currentTexture());
    }
    // Corners in drawable pixels (origin top left), given as the layer gives them.
    void place(std::array<P, 4> corners, std::array<int, 4> order = {0, 1, 2, 3}) {
        // Pixels become the range -1 to 1 with no flip of y, so -1 is the left and the top. In a
        // 320 × 240 drawable, (100, 60) becomes (-0.375, -0.5). The order changes only the
        // sequence of the calls; corner i still gets its own position.
        for (int i : order)
            pass->setControlCompressed(i, 2 * corners[i].x / width - 1, 2 * corners[i].y / height - 1);
    }
    // Each call takes another drawable from the same layer, so calling it repeatedly gives a
    // sequence of frames. The expectation inside checks that the pass itself presents the drawable
    // it drew into; nothing here does that for it.
    img::Bitmap draw() {
        auto next = drawable->nextDrawable();
        pass->drawWithTexture(nullptr, nullptr, next);
        img::Bitmap shown = test::pixelsOf(next->texture());
        EXPECT_EQ(drawable->presentedTexture(), next->texture());
        return shown;
    }
    int width, height;
    std::shared_ptr<gpu::DrawableLayer> drawable = std::make_shared<gpu::DrawableLayer>();
    std::shared_ptr<AccessoriesBlend_Metal> pass;
};

// (u, v) of a point in the bilinear shape of four corners, by Newton's method; false outside.
bool pictureCoordinate(const std::array<P, 4>& c, double x, double y, double& u, double& v) {
    // The search starts at the picture's centre. u and v keep the values found even when the
    // result is false, and the caller uses them to tell how far outside a point lies.
    u = v = 0.5;
    // A fixed number of steps with no test for convergence. For a parallelogram the mapping is
    // affine and the first step already lands: in the square from (100, 60) to (220, 180), the
    // point (130, 90) is 30 left of and above the centre, so u and v both go from 0.5 to 0.25.
    for (int i = 0; i < 30; ++i) {
        // Corner 0 belongs to (0, 0), corner 1 to (1, 0), corner 2 to (1, 1) and corner 3 to (0,
        // 1). This assignment fixes which quadrant is expected at which corner.
        const double px = c[0].x * (1 - u) * (1 - v) + c[1].x * u * (1 - v) + c[2].x * u * v + c[3].x * (1 - u) * v;
        const double py = c[0].y * (1 - u) * (1 - v) + c[1].y * u * (1 - v) + c[2].y * u * v + c[3].y * (1 - u) * v;
        // (ax, ay) is how the point moves as u grows, and (bx, by) below is how it moves as v
        // grows. Together they form the matrix that each step inverts.
        const double ax = (c[1].x - c[0].x) * (1 - v) + (c[2].x - c[3].x) * v, ay = (c[1].y - c[0].y) * (1 - v) + (c[2].y - c[3].y) * v;
        const double bx = (c[3].x - c[0].x) * (1 - u) + (c[2].x - c[1].x) * u, by = (c[3].y - c[0].y) * (1 - u) + (c[2].y - c[1].y) * u;
        // The determinant is negative for mirrored corners, which the solution handles equally
        // well. It must not be zero, so this helper is for proper convex quadrilaterals; the
        // degenerate shapes are tested without it.
        const double det = ax * by - ay * bx;
        const double dx = x - px, dy = y - py;
        u += (dx * by - dy * bx) / det;
        v += (ax * dy - ay * dx) / det;
    }
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

// What the quadrant picture shows at (u, v); none within `margin` of a colour's edge.
std::optional<cv::Vec4b> quadrantColour(double u, double v, double margin) {
    // The comparison is strict and in fractions of the picture: a margin of 0.02 leaves out 2.4
    // pixels on each side of an edge when the picture is drawn 120 pixels wide. Filtering may mix
    // two colours there.
    const auto near = [&](double t, double edge) { return std::abs(t - edge) < margin; };
    for (double edge : {0.0, 0.5, 1.0})
        if (near(u, edge) || near(v, edge)) return std::nullopt;
    // The white square's sides lie at 0.375 and 0.625. The whole lines through them are skipped,
    // even where they cross a single colour, which costs some pixels but keeps the test simple.
    if (near(u, 24 / 64.0) || near(u, 40 / 64.0) || near(v, 24 / 64.0) || near(v, 40 / 64.0)) return std::nullopt;
    // White has to be decided before the quadrants, since a point such as (0.4, 0.4) also
    // satisfies the condition for red.
    if (u > 24 / 64.0 && u < 40 / 64.0 && v > 24 / 64.0 && v < 40 / 64.0) return kWhite;
    if (v < 0.5) return u < 0.5 ? kRed : kGreen;
    return u < 0.5 ? kYellow : kBlue;
}

// The name becomes part of both the test's name and the PNG's file name, so it must be unique and
// made of letters, digits and underscores. Corners follow the picture's own: top left, top right,
// bottom right, bottom left.
struct ShapeCase {
    const char* name;
    std::array<P, 4> corners;
};

class AccessoryShape : public ::testing::TestWithParam<ShapeCase> {};

// Works backwards from each drawable pixel to its place in the picture and compares exactly. Exact
// equality is possible because the checked pixels lie well inside areas of one colour, where
// filtering blends equal values.
TEST_P(AccessoryShape, EveryPixelShowsThePartOfThePictureTheBilinearMappingPutsThere) {
    const ShapeCase& c = GetParam();
    Layer layer(320, 240);
    layer.place(c.corners);
    const img::Bitmap shown = layer.draw();
    int checked = 0;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) {
            double u, v;
            // The half added to each coordinate samples the pixel's centre; without it the
            // expected picture would be shifted by half a pixel.
            const bool inside = pictureCoordinate(c.corners, x + 0.5, y + 0.5, u, v);
            if (!inside) {
                // Outside by more than a pixel's share: nothing.
                const double slack = 0.02;
                // The slack is measured in u and v, not in pixels: 0.02 is 2.4 pixels for a side
                // of 120. Pixels that lie outside by less are left unchecked.
                if (u < -slack || u > 1 + slack || v < -slack || v > 1 + slack) {
                    // An assertion and not an expectation, so that a misplaced shape stops at its
                    // first wrong pixel and does not report thousands.
                    ASSERT_EQ(pixel(shown, x, y), kNothing) << c.name << " at " << x << ", " << y;
                }
                continue;
            }
            const auto expected = quadrantColour(u, v, 0.02);
            if (!expected) continue;
            ++checked;
            ASSERT_EQ(pixel(shown, x, y), *expected) << c.name << " at " << x << ", " << y;
        }
    // Without a minimum, a case whose pixels were all skipped would pass with nothing compared.
    // Only pixels inside the shape with a definite colour are counted.
    EXPECT_GT(checked, 500);
    (void)img::Image::make(shown)->writePNG(test::outputPath(std::string("effects_accessory_") + c.name + ".png"));
}

// The mirrored case is the reshaped one with corners 0 and 1 exchanged and 2 and 3 exchanged, so
// it covers the same area with its corners running the other way round.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AccessoryShape,
    ::testing::Values(ShapeCase{"square", {{{100, 60}, {220, 60}, {220, 180}, {100, 180}}}},
                      ShapeCase{"turned", {{{160, 20}, {260, 120}, {160, 220}, {60, 120}}}},
                      ShapeCase{"reshaped", {{{60, 40}, {250, 60}, {230, 200}, {80, 180}}}},
                      ShapeCase{"mirrored", {{{250, 60}, {60, 40}, {80, 180}, {230, 200}}}},
                      ShapeCase{"partly_outside", {{{-100, -50}, {200, -80}, {260, 300}, {-60, 200}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the landing points without pictureCoordinate, so a mistake shared by that helper and the
// shape test would still show here. At u = v = 0.5 the bilinear mapping gives the mean of the
// corners, here (155, 120), which is inside the white square.
TEST(AccessoryPass, CornersAndTheCentreLandOnTheQuadrilateral) {
    Layer layer(320, 240);
    const std::array<P, 4> corners{{{60, 40}, {250, 60}, {230, 200}, {80, 180}}};
    layer.place(corners);
    const img::Bitmap shown = layer.draw();
    // A few pixels in from each corner towards the middle, and the middle itself (the corners' mean).
    const P middle{155, 120};
    const cv::Vec4b colours[] = {kRed, kGreen, kBlue, kYellow};
    for (int i = 0; i < 4; ++i) {
        // A step of 5 % towards the middle: corner 0 at (60, 40) is probed at (64, 44). The same
        // step outwards, below, lands on (55, 36).
        const double x = corners[i].x + (middle.x - corners[i].x) * 0.05, y = corners[i].y + (middle.y - corners[i].y) * 0.05;
        EXPECT_EQ(pixel(shown, int(x), int(y)), colours[i]) << "corner " << i;
        const double ox = corners[i].x - (middle.x - corners[i].x) * 0.05, oy = corners[i].y - (middle.y - corners[i].y) * 0.05;
        EXPECT_EQ(pixel(shown, int(ox), int(oy)), kNothing) << "just outside corner " << i;
    }
    EXPECT_EQ(pixel(shown, int(middle.x), int(middle.y)), kWhite);
}

TEST(AccessoryPass, CornersInAnyOrderTheLayerUsesGiveTheSamePicture) {
    Layer layer(200, 200);
    const std::array<P, 4> square{{{50, 50}, {150, 50}, {150, 150}, {50, 150}}};
    layer.place(square);
    const img::Bitmap upright = layer.draw();
    // The same corners with the calls made in the order 3, 1, 0, 2. The result must be identical,
    // as the pass ends up with the same four positions.
    layer.place(square, {3, 1, 0, 2});
    EXPECT_EQ(filters::test::maxDifference(layer.draw(), upright), 0) << "the order of the calls plays no part";

    // Corner 0 on the top right: the picture turned a quarter clockwise.
    layer.place({{{150, 50}, {150, 150}, {50, 150}, {50, 50}}});
    cv::Mat turned;
    // Turning the whole drawable is a fair comparison only because the drawable is square and the
    // accessory is centred in it, from 50 to 150 both ways. The tolerance of 1 allows for rounding
    // when the samples are taken in another direction.
    cv::rotate(upright.mat(), turned, cv::ROTATE_90_CLOCKWISE);
    EXPECT_LE(filters::test::maxDifference(layer.draw(), img::Bitmap(turned)), 1);

    // Corners counter-clockwise: the picture mirrored.
    layer.place({{{150, 50}, {50, 50}, {50, 150}, {150, 150}}});
    cv::Mat mirrored;
    cv::flip(upright.mat(), mirrored, 1);
    EXPECT_LE(filters::test::maxDifference(layer.draw(), img::Bitmap(mirrored)), 1);
}

TEST(AccessoryPass, OpacityFadesTheWholeAccessory) {
    struct Case {
        float opacity;
        double share;
    };
    // Opacity beyond 0 to 1 is expected to act as the nearest end, and a value that is no number
    // as 0.
    for (const Case c : {Case{1, 1}, Case{0.5f, 0.5}, Case{0.25f, 0.25}, Case{0, 0}, Case{2, 1}, Case{-1, 0},
                         Case{std::nanf(""), 0}}) {
        Layer layer(160, 120);
        layer.pass->setSlider(c.opacity);
        layer.place({{{20, 20}, {140, 20}, {140, 100}, {20, 100}}});
        const img::Bitmap shown = layer.draw();
        const cv::Vec4b red = pixel(shown, 30, 30), white = pixel(shown, 80, 60);
        // Colour falls together with alpha, because the output is premultiplied: at 0.5 both red
        // and alpha are about 127.5, and either neighbouring byte is accepted.
        EXPECT_NEAR(red[2], 255 * c.share, 1) << c.opacity;
        EXPECT_NEAR(red[3], 255 * c.share, 1) << c.opacity;
        EXPECT_NEAR(white[0], 255 * c.share, 1) << c.opacity;
        EXPECT_EQ(pixel(shown, 5, 5), kNothing);
    }
}

TEST(AccessoryPass, TheEraseMaskHidesWhereItIsPaintedAndInProportion) {
    Layer layer(160, 120);
    layer.place({{{20, 20}, {140, 20}, {140, 100}, {20, 100}}});
    // The brush paints cyan: fully over the top left of the accessory, half over a band below.
    cv::Mat mask(120, 160, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // The mask is laid out in drawable pixels, not in the picture's coordinates, so its right edge
    // at x = 100 must appear at exactly that column however the accessory is placed.
    mask(cv::Rect(0, 0, 100, 60)).setTo(cv::Scalar(255, 255, 0, 255));
    mask(cv::Rect(0, 60, 160, 30)).setTo(cv::Scalar(128, 128, 0, 128));
    auto texture = test::resources().getTextureOf({160, 120});
    texture->replaceRegion({0, 0, 160, 120}, mask.data, mask.step);
    layer.pass->setBrushTexture(texture);
    EXPECT_EQ(layer.pass->brushTexture, texture);
    const img::Bitmap shown = layer.draw();
    EXPECT_EQ(pixel(shown, 30, 30), kNothing) << "erased";
    EXPECT_EQ(pixel(shown, 120, 30), kGreen) << "not painted";
    // Across the painted edge, neighbour by neighbour.
    for (int x = 96; x < 104; ++x) EXPECT_EQ(pixel(shown, x, 30), x < 100 ? kNothing : kGreen) << x;
    // A mask alpha of 128 leaves 255 - 128 = 127 of the accessory. This point is in the yellow
    // quadrant and the next in the blue one, so alpha is read here and channel 0 there.
    EXPECT_NEAR(pixel(shown, 30, 70)[3], 127, 1) << "half painted";
    EXPECT_NEAR(pixel(shown, 120, 70)[0], 127, 1);
    // Row 95 is below the half-painted band, which covers rows 60 to 89, so the colour is back at
    // full strength.
    EXPECT_EQ(pixel(shown, 120, 95), kBlue);
    (void)img::Image::make(shown)->writePNG(test::outputPath("effects_accessory_erased.png"));

    // Replaces the painted mask with a texture that must hold no paint. The accessory itself was
    // not altered by erasing, so full red returns.
    layer.pass->setBrushTexture(test::resources().getTextureOf({160, 120}));
    EXPECT_EQ(pixel(layer.draw(), 30, 30), kRed) << "a cleared mask restores everything";
}

TEST(AccessoryPass, ShapesThatAreNoProperShapeDrawWithinTheirCornersOrNotAtAll) {
    struct Case {
        const char* name;
        // Four x, y pairs in corner order, with -1 at the left and top and 1 at the right and
        // bottom.
        std::array<double, 8> corners;  // normalised
        bool drawsSomething;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"a new pass: all corners at the middle", {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"all four on one line", {-0.5, -0.5, 0, 0, 0.5, 0.5, 0.25, 0.25}, false},
        {"a corner that is no number", {-0.5, -0.5, 0.5, -0.5, 0.5, nan, -0.5, 0.5}, false},
        {"three on one line", {-0.5, -0.5, 0, -0.5, 0.5, -0.5, -0.5, 0.5}, true},
        {"crossed corners", {-0.5, -0.5, 0.5, -0.5, -0.5, 0.5, 0.5, 0.5}, true},
        {"a reflex corner", {-0.5, -0.5, 0.5, -0.5, -0.1, -0.1, -0.5, 0.5}, true},
        {"far beyond the drawable", {-1e30, -1e30, 1e30, -1e30, 1e30, 1e30, -1e30, 1e30}, true},
    };
    for (const Case& c : cases) {
        Layer layer(120, 120);
        // The values go straight to the pass, since place() expects pixels and would scale them
        // again.
        for (int i = 0; i < 4; ++i) layer.pass->setControlCompressed(i, c.corners[2 * i], c.corners[2 * i + 1]);
        const img::Bitmap shown = layer.draw();
        int drawn = 0, outsideHull = 0;
        double lo = 1e300, hi = -1e300;
        // One range is taken over all x and y values together, so the limit is a square around the
        // corners and looser than their real outline. The order of arguments matters: std::min and
        // std::max return the first one when the comparison with a NaN fails, so the NaN corner
        // leaves lo and hi untouched.
        for (int i = 0; i < 8; ++i) lo = std::min(lo, c.corners[i]), hi = std::max(hi, c.corners[i]);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                if (pixel(shown, x, y) == kNothing) continue;
                ++drawn;
                // The pixel's centre, brought back to -1 to 1 to match the corners. The allowance
                // of 0.02 in the next check is 1.2 pixels in this 120-pixel drawable.
                const double nx = 2 * (x + 0.5) / 120 - 1, ny = 2 * (y + 0.5) / 120 - 1;
                if (nx < lo - 0.02 || nx > hi + 0.02 || ny < lo - 0.02 || ny > hi + 0.02) ++outsideHull;
            }
        // Compared in both directions: a shape without area must leave every pixel empty, and a
        // folded or bent one must not disappear altogether.
        EXPECT_EQ(drawn > 0, c.drawsSomething) << c.name << ": " << drawn;
        EXPECT_EQ(outsideHull, 0) << c.name;
    }
    // The triangle left by three corners on one line: the quadrants still in their corners.
    Layer triangle(120, 120);
    // Corner 1 lies halfway between corners 0 and 2 on the top line, so the outline is the
    // triangle (30, 30), (90, 30), (30, 90), although the picture still has four corners to spread
    // over it.
    triangle.place({{{30, 30}, {60, 30}, {90, 30}, {30, 90}}});
    const img::Bitmap shown = triangle.draw();
    EXPECT_EQ(pixel(shown, 35, 36), kRed);
    EXPECT_EQ(pixel(shown, 35, 84), kYellow);
    // The picture's right side lies along the top line from 60 to 90: its lower half on the right.
    EXPECT_EQ(pixel(shown, 52, 31), kGreen);
    // For these corners x = 30 + 30u(1 + v) and y = 30 + 60v(1 - u). The centre of this pixel,
    // (82.5, 31.5), comes from u of about 0.97 and v of about 0.81, in the blue quadrant.
    EXPECT_EQ(pixel(shown, 82, 31), kBlue);
    // The slanted side runs where x + y = 120; this point, with a sum of 160, is well past it.
    EXPECT_EQ(pixel(shown, 80, 80), kNothing);
}

TEST(AccessoryPass, CornerIndicesBeyondTheFourAndMissingDrawablesChangeNothing) {
    Layer layer(40, 40);
    const auto before = layer.pass->controlLocationCompressed;
    // 4 and -1 are the first indices past either end. They must be ignored, not wrapped round or
    // written next to the array.
    layer.pass->setControlCompressed(4, 0.5, 0.5);
    layer.pass->setControlCompressed(-1, 0.5, 0.5);
    EXPECT_EQ(layer.pass->controlLocationCompressed, before);
    layer.pass->setControlCompressed(2, 0.25, -0.75);
    // Corner i is stored as x at 2i and y at 2i + 1. Both numbers are exact in float, so they can
    // be compared for equality.
    EXPECT_EQ(layer.pass->controlLocationCompressed[4], 0.25f);
    EXPECT_EQ(layer.pass->controlLocationCompressed[5], -0.75f);

    // The accessory covers the whole drawable, so that anything drawn by the calls below would be
    // visible.
    layer.place({{{0, 0}, {40, 0}, {40, 40}, {0, 40}}});
    layer.pass->drawWithTexture(nullptr, nullptr, nullptr);
    layer.pass->drawWithTexture(layer.pass->currentTexture(), nullptr);
    // Queued work has to go through before the checks, or a draw still waiting could be missed.
    test::resources().flushCommandQueue();
    EXPECT_EQ(layer.drawable->presentedTexture(), nullptr) << "nothing was drawn or shown";
    EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(layer.pass->blenedTexture()), img::Bitmap(40, 40)), 0);
}

// Frames drawn one after another into the layer's textures, as a drag draws them: each frame
// shows exactly what a new pass draws into a new layer for the same placement, whatever the
// frames before it left in the texture.
TEST(AccessoryPass, EachFrameOfASequenceEqualsTheSamePlacementDrawnAfresh) {
    struct Frame {
        std::array<double, 8> corners;  // normalised
        float opacity;
    };
    const double nan = std::nan("");
    const Frame square{{-0.5, -0.5, 0.5, -0.5, 0.5, 0.5, -0.5, 0.5}, 1};
    // Overlaps the centred square only in part, so remains of the previous frame would show as a
    // strip beside it.
    const Frame movedLeft{{-0.9, -0.4, 0.1, -0.4, 0.1, 0.6, -0.9, 0.6}, 1};
    const Frame small{{0.2, 0.2, 0.4, 0.2, 0.4, 0.4, 0.2, 0.4}, 1};
    // Reaches past the top and the right of the drawable, so only part of its area can be drawn or
    // need clearing.
    const Frame offTheEdge{{0.6, -1.3, 1.6, -1.3, 1.6, 0.2, 0.6, 0.2}, 1};
    const Frame turned{{0, -0.8, 0.8, 0, 0, 0.8, -0.8, 0}, 0.8f};
    const Frame everywhere{{-3, -3, 3, -3, 3, 3, -3, 3}, 1};
    // The NaN is the y of corner 1. This frame draws nothing itself, yet the frame before it must
    // still vanish; the same holds for the faded frame below.
    const Frame noNumber{{-0.5, -0.5, 0.5, nan, 0.5, 0.5, -0.5, 0.5}, 1};
    const Frame faded{{-0.5, -0.5, 0.5, -0.5, 0.5, 0.5, -0.5, 0.5}, 0};
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    // Repeated frames are deliberate: the same placement goes into successive drawables, whose
    // textures may hold different older frames.
    const Case cases[] = {
        {"dragged back and forth", {square, movedLeft, square, movedLeft, square}},
        {"shrunk, then grown", {square, small, small, square, square}},
        {"pushed off the edge and back", {square, offTheEdge, offTheEdge, movedLeft}},
        {"turned", {square, turned, square, turned}},
        {"over the whole drawable, then small", {everywhere, small, everywhere, small, small}},
        {"a corner that is no number between", {square, noNumber, noNumber, movedLeft, small}},
        {"faded out between", {square, faded, faded, small, square}},
    };
    for (const Case& c : cases) {
        Layer layer(96, 80);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            // Sets the opacity as well as the corners on every frame, since the pass keeps its
            // slider value and a frame after a faded one would otherwise stay faded.
            const auto placeIn = [&](Layer& l) {
                l.pass->setSlider(f.opacity);
                for (int k = 0; k < 4; ++k) l.pass->setControlCompressed(k, f.corners[2 * k], f.corners[2 * k + 1]);
            };
            placeIn(layer);
            Layer fresh(96, 80);
            placeIn(fresh);
            // No tolerance is given: both sides run the same drawing with the same inputs, so any
            // difference comes from what earlier frames left behind.
            EXPECT_EQ(filters::test::maxDifference(layer.draw(), fresh.draw()), 0) << c.name << ", frame " << i;
        }
    }
}

TEST(AccessoryPass, ADrawableKeepingPartOfTheFrameOnScreenIsDrawnWhole) {
    Layer layer(96, 80);
    layer.place({{{10, 10}, {60, 10}, {60, 60}, {10, 60}}});
    layer.draw();
    layer.place({{{40, 20}, {90, 20}, {90, 70}, {40, 70}}});
    layer.draw();
    // The texture of the first frame, with the second frame's pixels copied in by the layer.
    layer.place({{{10, 10}, {60, 10}, {60, 60}, {10, 60}}});
    // The region covers only 20 × 20 pixels while the accessory reaches to 60 and the second
    // frame's to 90. The pass must still produce the whole frame: a pixel such as (80, 40), filled
    // by the second frame, has to be empty afterwards.
    auto next = layer.drawable->nextDrawable(gpu::Region{0, 0, 20, 20});
    layer.pass->drawWithTexture(nullptr, nullptr, next);
    Layer fresh(96, 80);
    fresh.place({{{10, 10}, {60, 10}, {60, 60}, {10, 60}}});
    EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(next->texture()), fresh.draw()), 0);
}

// The bytes of a drawn portrait accessory, placed in each of the ways the layer places one, as
// the filtering gives them: a faster kernel must give the very same bytes.
TEST(AccessoryPass, EveryPlacementKeepsItsFilteredBytes) {
    struct Case {
        const char* name;
        std::array<P, 4> corners;
        float opacity;
        bool erased;
        std::uint64_t bytes;  // FNV-1a of the drawn pixels
    };
    // The stored numbers hold only for this portrait, this mask, this drawable size and the
    // present rounding. A change of one byte in any pixel changes the hash, and the hash does not
    // tell where the change is.
    const Case cases[] = {
        {"moved", {{{101.25, 40.5}, {357.25, 40.5}, {357.25, 296.5}, {101.25, 296.5}}}, 1, false, 3905885005693107980ull},
        {"shrunk", {{{140, 100}, {300, 100}, {300, 220}, {140, 220}}}, 1, false, 9491517484399560229ull},
        {"shrunk far", {{{200, 150}, {260, 150}, {260, 190}, {200, 190}}}, 1, false, 11467350882359214002ull},
        {"enlarged", {{{-300, -200}, {800, -200}, {800, 600}, {-300, 600}}}, 1, false, 1370907010391820072ull},
        {"mirrored", {{{420, 30}, {90, 30}, {90, 350}, {420, 350}}}, 1, false, 4949645329661765277ull},
        {"upside down", {{{90, 350}, {420, 350}, {420, 30}, {90, 30}}}, 1, false, 4490809612281268507ull},
        {"faded", {{{33.3, 17.7}, {477.7, 17.7}, {477.7, 366.1}, {33.3, 366.1}}}, 0.7f, false, 694649815518595032ull},
        {"erased", {{{60, 20}, {460, 20}, {460, 360}, {60, 360}}}, 1, true, 14608651411340429997ull},
        {"faded and erased", {{{60, 20}, {460, 20}, {460, 360}, {60, 360}}}, 0.55f, true, 12070204592100640877ull},
        {"turned", {{{256, 10}, {480, 192}, {256, 374}, {32, 192}}}, 0.9f, true, 4330379792323861219ull},
        {"off the edge", {{{-40, -30}, {300, -30}, {300, 420}, {-40, 420}}}, 1, false, 3218910876198461955ull},
    };
    cv::Mat mask(384, 512, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::circle(mask, {300, 200}, 70, cv::Scalar(255, 255, 0, 255), cv::FILLED);
    // Alpha 100 erases partly, leaving 155 of 255, so the cases with a mask cover full, partial
    // and no erasing.
    cv::circle(mask, {150, 120}, 40, cv::Scalar(100, 100, 0, 100), cv::FILLED);
    for (const Case& c : cases) {
        Layer layer(512, 384, test::portraitImage());
        layer.pass->setSlider(c.opacity);
        if (c.erased) {
            auto texture = test::resources().getTextureOf({512, 384});
            texture->replaceRegion({0, 0, 512, 384}, mask.data, mask.step);
            layer.pass->setBrushTexture(texture);
        }
        layer.place(c.corners);
        const img::Bitmap shown = layer.draw();
        // This starting value and the order of xor before multiply are part of the stored numbers;
        // changing either invalidates every one of them. The product wraps modulo 2 to the 64th,
        // which is well defined for unsigned integers.
        std::uint64_t hash = 1469598103934665603ull;
        // Goes row by row and takes width × 4 bytes of each, so any padding at a row's end stays
        // out of the hash.
        for (int y = 0; y < shown.height(); ++y)
            for (int i = 0; i < shown.width() * 4; ++i) hash = (hash ^ shown.row(y)[i]) * 1099511628211ull;
        EXPECT_EQ(hash, c.bytes) << c.name;
    }
}

TEST(AccessoryPass, ThePortraitAsAnAccessoryReshapedAndPartlyErased) {
    const auto& portrait = test::portraitImage();
    Layer layer(512, 384, portrait);
    layer.pass->setSlider(0.9f);
    layer.place({{{120, 40}, {420, 90}, {380, 350}, {90, 300}}});
    cv::Mat mask(384, 512, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::circle(mask, {380, 300}, 60, cv::Scalar(255, 255, 0, 255), cv::FILLED);
    auto texture = test::resources().getTextureOf({512, 384});
    texture->replaceRegion({0, 0, 512, 384}, mask.data, mask.step);
    layer.pass->setBrushTexture(texture);
    const img::Bitmap shown = layer.draw();
    (void)img::Image::make(shown)->writePNG(test::outputPath("effects_accessory_portrait.png"));
    // The centre of the erased circle lies inside the quadrilateral, whose right side is at about
    // x = 388 in this row, so it is empty because of the mask and not because of the shape.
    EXPECT_EQ(pixel(shown, 380, 300), kNothing);
    // This point is far from the circle. An opaque picture pixel at opacity 0.9 has an alpha of
    // about 230, so 200 leaves room for rounding but not for any noticeable erasing.
    EXPECT_GT(pixel(shown, 250, 200)[3], 200);
}

}  // namespace
}  // namespace pellix
