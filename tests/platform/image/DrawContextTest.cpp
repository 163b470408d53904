/*
 * Draws small bitmaps with known pixels into a DrawContext and reads the result back to check
 * extent, transforms, orientation, compositing and clipping. Rectangles are in points with the
 * origin at the top left and y growing downwards; pixels are BGRA with premultiplied alpha.
 * drawImage puts a picture upright into its rectangle, whereas drawBitmap and clipToMask put the
 * first stored row at the rectangle's largest y, so the results expected of those two are flipped.
 * Transforms add up on the context, so the order of the calls in a test matters.
 */
#include "platform/image/DrawContext.hpp"
#include "tests/support/ScopedScreenScale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pellix::img {
namespace {

using core::Rect2D;
using core::Size2D;

// Every pixel different, opaque.
Bitmap pattern(int width, int height) {
    // Blue follows the column and green the row, so a misplaced pixel is told apart; neither wraps
    // up to 13 × 9 pixels (10 + 20 × 12 = 250, 15 + 30 × 8 = 255).
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(10 + 20 * x), p[1] = static_cast<std::uint8_t>(15 + 30 * y);
            p[2] = static_cast<std::uint8_t>(x * y), p[3] = 255;
        }
    return bitmap;
}

// OpenCV indexes by row and then by column, so the tests' x and y are swapped here.
cv::Vec4b at(const Bitmap& bitmap, int x, int y) { return bitmap.mat().at<cv::Vec4b>(y, x); }

// Size and type are compared first because cv::norm throws on matrices that do not match; the
// infinity norm is the largest channel difference, so 0 means equal everywhere.
bool samePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

using ScreenScale = test::ScopedScreenScale;

struct ExtentCase {
    Size2D size;
    double scale;
    int width, height;
};

class DrawContextExtent : public testing::TestWithParam<ExtentCase> {};

TEST_P(DrawContextExtent, HasTheSizeTimesTheScaleRoundedUp) {
    const ScreenScale screen(3);
    const auto& c = GetParam();
    DrawContext context(c.size, c.scale, false);
    EXPECT_EQ(context.pixelWidth(), c.width);
    EXPECT_EQ(context.pixelHeight(), c.height);
    const ImagePtr picture = context.makeImage();
    if (c.width == 0) {
        EXPECT_EQ(picture, nullptr);
    } else {
        ASSERT_NE(picture, nullptr);
        // Compared with the context's own scale, since c.scale is 0 in the case that takes the
        // screen's scale of 3.
        EXPECT_EQ(picture->scale(), context.scale());
    }
}

// Rounding up needs a small tolerance: a plain ceil would turn the third case's 3 pixels into 4. A
// zero, negative, NaN or far too large side empties both dimensions, so 0 × 5 gives 0 × 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DrawContextExtent,
    testing::Values(ExtentCase{{10, 5}, 2, 20, 10}, ExtentCase{{666.6666666, 500}, 1, 667, 500},
                    ExtentCase{{0.1 * 3, 1}, 10, 3, 10},         // 3.0000000000000004 pixels stay 3
                    ExtentCase{{10, 5}, 0, 30, 15},              // scale 0: the screen's
                    ExtentCase{{0, 5}, 1, 0, 0}, ExtentCase{{-4, 5}, 1, 0, 0},
                    ExtentCase{{NAN, 5}, 1, 0, 0}, ExtentCase{{1e9, 1e9}, 1, 0, 0}));

TEST(DrawContext, StartsTransparentOrOpaqueBlack) {
    DrawContext clear({2, 2}, 1, false);
    DrawContext opaque({2, 2}, 1, true);
    EXPECT_EQ(at(clear.pixels(), 1, 1), cv::Vec4b(0, 0, 0, 0));
    EXPECT_EQ(at(opaque.pixels(), 1, 1), cv::Vec4b(0, 0, 0, 255));
}

TEST(DrawContext, AFirstDrawThatCoversPartLeavesTheRestTransparent) {
    // Used pixels of earlier contexts must not show through a new one.
    for (int round = 0; round < 4; ++round) {
        // Leaves white pixels in memory that is then given back, which a later context of the same
        // size may be handed.
        DrawContext used({64, 64}, 1, false);
        used.fill({{0, 0}, {64, 64}}, Color{1, 1, 1, 1});
        used.makeImage();
    }
    for (const bool turned : {false, true}) {
        DrawContext context({64, 64}, 1, false);
        // Turned by 0.1, the square's far corner (24, 24) lands near (21.5, 26.3), so both pixels
        // read below stay well outside the drawing.
        if (turned) context.rotateBy(0.1);
        context.drawBitmap(pattern(8, 8), {{16, 16}, {8, 8}});
        const ImagePtr picture = std::move(context).makeImage();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixels()->mat().at<cv::Vec4b>(60, 60), cv::Vec4b(0, 0, 0, 0)) << turned;
        EXPECT_EQ(picture->pixels()->mat().at<cv::Vec4b>(2, 60), cv::Vec4b(0, 0, 0, 0)) << turned;
    }
}

class DrawImageOrientation : public testing::TestWithParam<Orientation> {};

TEST_P(DrawImageOrientation, DrawsThePictureUpright) {
    const Bitmap stored = pattern(5, 3);
    const ImagePtr picture = Image::make(stored, 1, GetParam());
    // The context takes the upright size: for left, right and their mirrored forms, 5 × 3 stored
    // pixels need 3 × 5.
    DrawContext context(picture->size(), 1, false);
    context.drawImage(*picture, {{0, 0}, picture->size()});
    EXPECT_TRUE(samePixels(context.pixels().mat(), drawUpright(stored, GetParam()).mat()));
}

INSTANTIATE_TEST_SUITE_P(All, DrawImageOrientation,
                         testing::Values(Orientation::up, Orientation::down, Orientation::left, Orientation::right,
                                         Orientation::upMirrored, Orientation::downMirrored,
                                         Orientation::leftMirrored, Orientation::rightMirrored));

TEST(DrawContext, DrawsABitmapYUpSoItComesOutUpsideDownUnlessFlipped) {
    const Bitmap stored = pattern(4, 3);
    cv::Mat upsideDown;
    cv::flip(stored.mat(), upsideDown, 0);

    DrawContext plain({4, 3}, 1, false);
    plain.drawBitmap(stored, {{0, 0}, {4, 3}});
    EXPECT_TRUE(samePixels(plain.pixels().mat(), upsideDown));

    DrawContext flipped({4, 3}, 1, false);
    // The later call acts on the points first: y becomes −(y − 3) = 3 − y, which reverses 0..3
    // within the context. In the other order it would be −y − 3, wholly outside.
    flipped.scaleBy(1, -1);
    flipped.translateBy(0, -3);
    flipped.drawBitmap(stored, {{0, 0}, {4, 3}});
    EXPECT_TRUE(samePixels(flipped.pixels().mat(), stored.mat()));
}

TEST(DrawContext, ScalesPointsToPixelsAndStretchesIntoTheRectangle) {
    const ImagePtr picture = Image::make(pattern(2, 2));
    DrawContext context({2, 2}, 2, false);
    context.drawImage(*picture, {{0, 0}, {2, 2}});
    ASSERT_EQ(context.pixelWidth(), 4);
    // Enlarged two times: the corners keep the corner pixels.
    EXPECT_EQ(at(context.pixels(), 0, 0), at(*picture->pixels(), 0, 0));
    EXPECT_EQ(at(context.pixels(), 3, 3), at(*picture->pixels(), 1, 1));

    DrawContext half({4, 4}, 1, false);
    // Each source pixel covers one column and two rows here, so the two axes stretch by different
    // amounts.
    half.drawImage(*picture, {{2, 0}, {2, 4}});
    EXPECT_EQ(at(half.pixels(), 0, 0)[3], 0) << "left half stays empty";
    EXPECT_EQ(at(half.pixels(), 2, 0), at(*picture->pixels(), 0, 0));
}

TEST(DrawContext, DrawsWhatShowsOfAPictureReachingOutside) {
    const Bitmap stored = pattern(6, 6);
    DrawContext context({4, 4}, 1, false);
    // The rectangle spans x −1..5 and y −2..4, so context pixel (0, 0) shows column 1 of flipped
    // row 2, which is stored row 3.
    context.drawBitmap(stored, {{-1, -2}, {6, 6}});
    cv::Mat expected;
    cv::flip(stored.mat(), expected, 0);
    EXPECT_TRUE(samePixels(context.pixels().mat(), expected(cv::Rect(1, 2, 4, 4))));
}

TEST(DrawContext, CompositesSourceOverInPremultipliedPixels) {
    DrawContext context({1, 1}, 1, false);
    context.fill({{0, 0}, {1, 1}}, Color{0, 0, 1, 1});
    context.fill({{0, 0}, {1, 1}}, Color{1, 0, 0, 0.5});
    // Half red over blue: red 128, blue 255 × (1 − 0.5).
    const cv::Vec4b p = at(context.pixels(), 0, 0);
    // Index 2 is red and 0 is blue; halves such as 127.5 may round either way, hence the tolerance
    // of 1.
    EXPECT_NEAR(p[2], 128, 1);
    EXPECT_NEAR(p[0], 127, 1);
    EXPECT_EQ(p[3], 255);
}

TEST(DrawContext, FillsUnderARotation) {
    DrawContext context({20, 20}, 1, false);
    // Moving the origin before turning makes the square turn about the context's centre instead of
    // its corner.
    context.translateBy(10, 10);
    context.rotateBy(std::numbers::pi / 4);
    context.fill({{-5, -5}, {10, 10}}, Color{1, 1, 1, 1});
    // A diamond: its centre and tips are filled, the corners of the context are not.
    EXPECT_EQ(at(context.pixels(), 10, 10)[3], 255);
    // Half the diagonal is 5 × √2 ≈ 7.07, so the tip reaches up to y ≈ 2.9; an unturned square
    // would start at y = 5 and miss this pixel.
    EXPECT_EQ(at(context.pixels(), 10, 4)[3], 255);
    EXPECT_EQ(at(context.pixels(), 4, 4)[3], 0);
    EXPECT_EQ(at(context.pixels(), 15, 15)[3], 0);
    cv::Mat alpha;
    cv::extractChannel(context.pixels().mat(), alpha, 3);
    // Pixels with any alpha at all are counted, so those on the slanted edges may move the count
    // away from 10 × 10.
    EXPECT_NEAR(cv::countNonZero(alpha), 100, 12) << "the square keeps its area";
}

TEST(DrawContext, DrawsAPictureTurnedAboutItsCentre) {
    Bitmap stored(4, 2);
    stored.mat().setTo(cv::Scalar(0, 0, 255, 255));
    stored.mat()(cv::Rect(0, 0, 2, 1)).setTo(cv::Scalar(255, 0, 0, 255));  // top-left blue
    DrawContext context({2, 4}, 1, false);
    context.translateBy(1, 2);
    context.rotateBy(std::numbers::pi / 2);
    // The corner (−2, −1) turns to (1, −2) and moves to (2, 0), so the blue 2 × 1 block becomes
    // column 1, rows 0 and 1.
    context.drawImage(*Image::make(stored), {{-2, -1}, {4, 2}});
    // A quarter turn clockwise on screen: the top-left corner goes to the top right.
    EXPECT_EQ(at(context.pixels(), 1, 0), cv::Vec4b(255, 0, 0, 255));
    EXPECT_EQ(at(context.pixels(), 0, 3), cv::Vec4b(0, 0, 255, 255));
}

TEST(DrawContext, ClipsToAMaskDrawnLikeABitmap) {
    Bitmap mask(4, 4);
    mask.mat()(cv::Rect(0, 0, 4, 2)).setTo(cv::Scalar::all(255));  // top half white, bottom transparent

    DrawContext context({4, 4}, 1, false);
    // Saved before the clip is set, since restoring is what takes the clip away.
    context.saveGState();
    context.clipToMask({{0, 0}, {4, 4}}, mask);
    context.fill({{0, 0}, {4, 4}}, Color{1, 0, 0, 1});
    context.restoreGState();
    // Drawn y-up, the mask's first rows land at the bottom.
    EXPECT_EQ(at(context.pixels(), 0, 0)[3], 0);
    EXPECT_EQ(at(context.pixels(), 0, 3), cv::Vec4b(0, 0, 255, 255));

    // Restoring the state removed the clip.
    context.fill({{0, 0}, {4, 4}}, Color{0, 1, 0, 1});
    // The mask kept red out of this pixel above, so green here shows that the clip is gone.
    EXPECT_EQ(at(context.pixels(), 0, 0), cv::Vec4b(0, 255, 0, 255));
}

TEST(DrawContext, AGreyMaskLetsThroughItsLevelAndNothingOutsideItsRectangle) {
    Bitmap mask(2, 2);
    // The mask is opaque, so what it lets through has to come from its grey level: 128 of 255
    // gives the white fill an alpha of 128.
    mask.mat().setTo(cv::Scalar(128, 128, 128, 255));
    DrawContext context({4, 2}, 1, false);
    context.clipToMask({{0, 0}, {2, 2}}, mask);
    context.fill({{0, 0}, {4, 2}}, Color{1, 1, 1, 1});
    EXPECT_NEAR(at(context.pixels(), 0, 0)[3], 128, 1);
    EXPECT_EQ(at(context.pixels(), 3, 0)[3], 0);
}

TEST(DrawContext, RestoreWithoutSaveKeepsTheState) {
    DrawContext context({2, 2}, 1, false);
    context.translateBy(1, 0);
    // With nothing saved the translation must survive, so the fill lands in column 1; a reset to
    // the initial state would put it in column 0.
    context.restoreGState();
    context.fill({{0, 0}, {1, 2}}, Color{1, 1, 1, 1});
    EXPECT_EQ(at(context.pixels(), 0, 0)[3], 0);
    EXPECT_EQ(at(context.pixels(), 1, 0)[3], 255);
}

}  // namespace
}  // namespace pellix::img
