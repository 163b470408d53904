/*
 * Checks the picture helpers: classifying, fitting, cropping, turning, resizing, flipping, black
 * detection and loading by name. Small bitmaps are built in memory, wrapped with a scale and an
 * orientation, passed through a helper, and the result is compared in size, scale, orientation and
 * pixels. Much of it turns on which space a helper works in: stored pixels, points, or the picture
 * as shown after its orientation is applied. Where a result depends on the screen's scale, the
 * test sets that scale for its own duration.
 */
#include "foundation/ImageHelpers.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>

#include "platform/image/DrawContext.hpp"
#include "tests/support/TestSupport.hpp"
#include "tests/support/ScopedScreenScale.hpp"

namespace pellix {
namespace {

using core::Rect2D;
using core::Size2D;
using img::Orientation;

// Up to 256 × 256 no two pixels are alike, because 7x and 11y do not repeat modulo 256 in that
// range. A shifted, swapped or mirrored row or column therefore shows up in a comparison. Alpha is
// 255, so the colours are valid as premultiplied values.
img::Bitmap pattern(int width, int height) {
    img::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.mat().at<cv::Vec4b>(y, x) = cv::Vec4b(static_cast<std::uint8_t>(7 * x), static_cast<std::uint8_t>(11 * y),
                                                         static_cast<std::uint8_t>(x + y), 255);
    return bitmap;
}

// A picture whose size in points is given, made of few pixels.
img::ImagePtr pictureOfPoints(Size2D points, double pixelsPerPoint) {
    // A picture of 4000 × 3000 points at 0.01 pixels per point needs only 40 × 30 pixels. The
    // pixel counts are truncated, so sizes should come out whole, or the picture's size in points
    // would differ from the one asked for.
    return img::Image::make(img::Bitmap(static_cast<int>(points.width * pixelsPerPoint),
                                        static_cast<int>(points.height * pixelsPerPoint)),
                            pixelsPerPoint);
}

bool samePixels(const cv::Mat& a, const cv::Mat& b) {
    // The sizes are compared first because cv::norm throws on matrices of different sizes. A
    // largest difference of 0 means that all the bytes agree.
    return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0;
}

using ScreenScale = test::ScopedScreenScale;

constexpr Orientation allOrientations[] = {Orientation::up,         Orientation::down,         Orientation::left,
                                           Orientation::right,      Orientation::upMirrored,   Orientation::downMirrored,
                                           Orientation::leftMirrored, Orientation::rightMirrored};

TEST(GetImageType, ClassifiesBySizeInPoints) {
    EXPECT_EQ(getImageType(*pictureOfPoints({300, 300}, 0.1)), ImageType::square);
    EXPECT_EQ(getImageType(*pictureOfPoints({300, 400}, 0.1)), ImageType::portrait);
    EXPECT_EQ(getImageType(*pictureOfPoints({400, 300}, 0.1)), ImageType::landscape);
    // Turned a quarter, a landscape bitmap shows as a portrait.
    EXPECT_EQ(getImageType(*pictureOfPoints({400, 300}, 0.1)->withOrientation(Orientation::right)),
              ImageType::portrait);
}

// All three sizes are in points. The fitted one is what remains after the picture is shrunk into
// the target with its proportions kept.
struct TargetCase {
    Size2D picture, target, fitted;
};

class GetTargetSize : public testing::TestWithParam<TargetCase> {};

TEST_P(GetTargetSize, FitsWidthThenHeightWithoutEnlarging) {
    const auto& c = GetParam();
    // The helper needs only the size in points, so one pixel for every hundred points is enough.
    const Size2D fitted = getTargetSizeWithTargetSize(*pictureOfPoints(c.picture, 0.01), c.target);
    EXPECT_NEAR(fitted.width, c.fitted.width, 0.01);
    EXPECT_NEAR(fitted.height, c.fitted.height, 0.01);
}

// 4000 × 3000 into 1000 × 1000 is bound by the width: a quarter, 1000 × 750. Into 1000 × 500 that
// would be too high, so the height decides: 4000 × 500 / 3000 = 666.67. A picture smaller than the
// target stays as it is. 300 × 900 already fits the width of 1000 and is cut to a third by the
// height.
INSTANTIATE_TEST_SUITE_P(Sizes, GetTargetSize,
                         testing::Values(TargetCase{{4000, 3000}, {1000, 1000}, {1000, 750}},
                                         TargetCase{{4000, 3000}, {1000, 500}, {666.67, 500}},
                                         TargetCase{{500, 400}, {1000, 1000}, {500, 400}},
                                         TargetCase{{300, 900}, {1000, 300}, {100, 300}}));

struct CropCase {
    const char* name;
    // Pixels per point of the picture; the rectangle below is in points and is multiplied by it.
    double scale;
    Rect2D rect;
    // False means that the helper must answer null, and the expected pixels are then not looked
    // at.
    bool gives;
    cv::Rect pixels;  // the stored pixels the crop holds
};

class CropImage : public testing::TestWithParam<CropCase> {};

// Copied or shared, a crop holds the same stored pixels; only the shared one is a view into them.
TEST_P(CropImage, CutsStoredPixelsOrGivesNothing) {
    const auto& c = GetParam();
    const img::Bitmap stored = pattern(200, 120);
    // The picture is marked as turned left, yet the expected rectangles are in stored coordinates:
    // a crop ignores the orientation for cutting and only passes it on.
    const auto picture = img::Image::make(stored, c.scale, Orientation::left);
    for (const bool shares : {false, true}) {
        SCOPED_TRACE(shares ? "sharing" : "copying");
        const auto crop = shares ? cropSharingPixels(*picture, c.rect) : cropImageToRectWithCropRect(*picture, c.rect);
        if (!c.gives) {
            EXPECT_EQ(crop, nullptr);
            continue;
        }
        ASSERT_NE(crop, nullptr);
        EXPECT_EQ(crop->scale(), c.scale);
        EXPECT_EQ(crop->orientation(), Orientation::left);
        EXPECT_TRUE(samePixels(crop->pixels()->mat(), stored.mat()(c.pixels)));
        // The address of the first pixel tells a view from a copy: a shared crop points into the
        // stored bitmap at the rectangle's corner, a copied one points elsewhere.
        EXPECT_EQ(crop->pixels()->mat().data == stored.mat()(c.pixels).data, shares);
    }
}

// At scale 2 the rectangle (10, 10, 50, 50) becomes pixels (20, 20, 100, 100). Fractions widen
// outwards: 0.5 to 1.5 covers pixels 0 and 1. A rectangle partly outside is clipped: x 180 to 230
// ends at 200 and y -10 to 40 starts at 0, leaving 20 × 40. One that starts at x = 200 only
// touches the picture, whose last column is 199, so nothing is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropImage,
    testing::Values(CropCase{"scale2", 2, {{10, 10}, {50, 50}}, true, {20, 20, 100, 100}},
                    CropCase{"scale1", 1, {{10, 20}, {30, 40}}, true, {10, 20, 30, 40}},
                    CropCase{"fractionalCoversWholePixels", 1, {{0.5, 0.5}, {1, 1}}, true, {0, 0, 2, 2}},
                    CropCase{"partlyOutside", 1, {{180, -10}, {50, 50}}, true, {180, 0, 20, 40}},
                    CropCase{"zeroWidth", 1, {{10, 10}, {0, 50}}, false, {}},
                    CropCase{"negativeHeight", 1, {{10, 10}, {5, -5}}, false, {}},
                    CropCase{"missesThePixels", 1, {{500, 500}, {10, 10}}, false, {}},
                    CropCase{"touchesTheEdgeOnly", 1, {{200, 0}, {10, 10}}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CropImage, OfAPictureWithoutPixelsGivesNothing) {
    EXPECT_EQ(cropImageToRectWithCropRect(*img::Image::make(img::Bitmap()), {{0, 0}, {1, 1}}), nullptr);
    EXPECT_EQ(cropSharingPixels(*img::Image::make(img::Bitmap()), {{0, 0}, {1, 1}}), nullptr);
}

class ScaleAndRotate : public testing::TestWithParam<Orientation> {};

TEST_P(ScaleAndRotate, RedrawsEveryOrientationUpright) {
    // The sides differ, so an orientation that forgets to swap width and height fails on size
    // alone.
    const img::Bitmap stored = pattern(6, 4);
    const auto upright = zvr_scaleAndRotate(*img::Image::make(stored, 1, GetParam()));
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->orientation(), Orientation::up);
    EXPECT_EQ(upright->scale(), 1);
    // img::drawUpright serves as the reference for what upright means, so this test checks
    // agreement with it and not the turning itself.
    EXPECT_TRUE(samePixels(upright->pixels()->mat(), img::drawUpright(stored, GetParam()).mat()));
}

INSTANTIATE_TEST_SUITE_P(All, ScaleAndRotate, testing::ValuesIn(allOrientations));

TEST(ScaleAndRotateExamples, RightOrientedLargePictureComesOutUprightAtFullSize) {
    const auto upright = zvr_scaleAndRotate(*img::Image::make(img::Bitmap(4000, 3000), 1, Orientation::right));
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->pixelWidth(), 3000);
    EXPECT_EQ(upright->pixelHeight(), 4000);
}

// 2000 × 1000 pixels at scale 2 measure 1000 × 500 points. The result is drawn at scale 1 with one
// pixel per point, so half the pixels in each direction are given up.
TEST(ScaleAndRotateExamples, ScaleTwoPictureIsBoundedByItsSizeInPoints) {
    const auto upright = zvr_scaleAndRotate(*img::Image::make(pattern(2000, 1000), 2));
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->pixelWidth(), 1000);
    EXPECT_EQ(upright->pixelHeight(), 500);
    EXPECT_EQ(upright->scale(), 1);
}

TEST(ScaleAndRotateExamples, RejectsAnOrientationOutsideTheEight) {
    // The cast makes a value that none of the named orientations has.
    const auto odd = img::Image::make(pattern(2, 2), 1, static_cast<Orientation>(9));
    EXPECT_THROW(
        {
            try {
                // The inner catch is there only to read the message. It throws again so that
                // EXPECT_THROW sees the exception as well; a different type would pass the catch
                // by and fail there.
                zvr_scaleAndRotate(*odd);
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "Invalid image orientation");
                throw;
            }
        },
        std::logic_error);
}

TEST(UpOrientationImage, KeepsAnUprightPictureAndRedrawsOthersAtTheirScale) {
    const auto up = img::Image::make(pattern(4, 2), 2);
    // The pointers are compared, not the pixels: a picture that is upright already comes back as
    // the same object.
    EXPECT_EQ(upOrientationImage(up), up);

    const img::Bitmap stored = pattern(4, 2);
    const auto turned = upOrientationImage(img::Image::make(stored, 2, Orientation::leftMirrored));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->orientation(), Orientation::up);
    EXPECT_EQ(turned->scale(), 2);
    EXPECT_TRUE(samePixels(turned->pixels()->mat(), img::drawUpright(stored, Orientation::leftMirrored).mat()));
    // Null is accepted and answered with null.
    EXPECT_EQ(upOrientationImage(nullptr), nullptr);
}

struct ResizeCase {
    const char* name;
    // A std::function lets plain functions and lambdas share one table. The lambdas are needed for
    // resized, whose default scale does not carry over when it is called through a function
    // pointer.
    std::function<img::ImagePtr(const img::Image&, Size2D)> resize;
    double scale;  // of the result
};

class Resize : public testing::TestWithParam<ResizeCase> {};

TEST_P(Resize, RedrawsUprightAtTheSizeAndScale) {
    // The screen's 3 differs from the picture's own scale of 1, so a result at scale 3 must have
    // taken it from the screen.
    const ScreenScale screen(3);
    const auto& c = GetParam();
    // A right-turned picture: shown 2 wide and 4 high, left column blue, right column red.
    img::Bitmap stored(4, 2);
    // Stored row 0 is red and row 1 blue, in BGRA order. Turned right for display, the top row
    // becomes the right column.
    stored.mat().row(0).setTo(cv::Scalar(0, 0, 255, 255));
    stored.mat().row(1).setTo(cv::Scalar(255, 0, 0, 255));
    const auto picture = img::Image::make(stored, 1, Orientation::right);

    const auto result = c.resize(*picture, {10, 20});
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->scale(), c.scale);
    EXPECT_EQ(result->orientation(), Orientation::up);
    // 10 × 20 points give 30 × 60 pixels at scale 3, 20 × 40 at scale 2 and 10 × 20 at scale 1.
    EXPECT_EQ(result->pixelWidth(), static_cast<int>(10 * c.scale));
    EXPECT_EQ(result->pixelHeight(), static_cast<int>(20 * c.scale));
    const cv::Mat& pixels = result->pixels()->mat();
    // The outermost columns are read because smoothing mixes red and blue near the middle, while
    // here the colours must still be pure.
    EXPECT_EQ(pixels.at<cv::Vec4b>(5, 0), cv::Vec4b(255, 0, 0, 255));
    EXPECT_EQ(pixels.at<cv::Vec4b>(5, pixels.cols - 1), cv::Vec4b(0, 0, 255, 255));

    // A side of zero or less gives null instead of an empty picture.
    EXPECT_EQ(c.resize(*picture, {0, 20}), nullptr);
    EXPECT_EQ(c.resize(*picture, {10, -1}), nullptr);
}

// The first two take their scale from the screen, the next two use 1 whatever the screen says, and
// the last passes its own.
INSTANTIATE_TEST_SUITE_P(
    Flavours, Resize,
    testing::Values(
        ResizeCase{"zvr_resizeImageWithSize", zvr_resizeImageWithSize, 3},
        ResizeCase{"resizeImageWithNewSize", resizeImageWithNewSize, 3},
        ResizeCase{"resizedWithUnitScale", resizedWithUnitScale, 1},
        ResizeCase{"resizedDefault", [](const img::Image& i, Size2D s) { return resized(i, s); }, 1},
        ResizeCase{"resizedScale2", [](const img::Image& i, Size2D s) { return resized(i, s, 2); }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResizeUsingVImage, ScalesStoredPixelsToTruncatedSizeKeepingOrientation) {
    const auto picture = img::Image::make(pattern(40, 20), 2, Orientation::down);
    // The size is taken as pixels, truncated from 20.9 × 10.2 to 20 × 10. The source's scale of 2
    // plays no part and the result has scale 1. The pixels are not turned, so the orientation has
    // to be kept.
    const auto scaled = resizeImageUsingVImageWithSize(*picture, {20.9, 10.2});
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->pixelWidth(), 20);
    EXPECT_EQ(scaled->pixelHeight(), 10);
    EXPECT_EQ(scaled->orientation(), Orientation::down);
    EXPECT_EQ(scaled->scale(), 1);
    // 0.5 truncates to no pixels at all, so it is refused just like a negative side.
    EXPECT_EQ(resizeImageUsingVImageWithSize(*picture, {0.5, 10}), nullptr);
    EXPECT_EQ(resizeImageUsingVImageWithSize(*picture, {-3, 10}), nullptr);
}

TEST(ResizeUsingVImage, ResamplesTranslucentColourWithoutDarkening) {
    // Half-transparent red next to transparent: resampled unpremultiplied, red stays full red.
    img::Bitmap stored(8, 8);
    // Red 128 at alpha 128 is full red in premultiplied form; the right half stays transparent.
    stored.mat().colRange(0, 4).setTo(cv::Scalar(0, 0, 128, 128));
    const auto scaled = resizeImageUsingVImageWithSize(*img::Image::make(stored), {4, 4});
    ASSERT_NE(scaled, nullptr);
    const cv::Vec4b left = scaled->pixels()->mat().at<cv::Vec4b>(0, 0);
    EXPECT_EQ(left[3], 128);
    // Red must still match the alpha; the tolerance of 1 allows for rounding when the colour is
    // divided by alpha and multiplied back.
    EXPECT_NEAR(left[2], 128, 1);
}

TEST(Rotated, TurnsOnBlackWithinTheBoundingBoxOrTheOwnSize) {
    const ScreenScale screen(1);
    img::Bitmap stored(200, 100);
    stored.mat().setTo(cv::Scalar(0, 255, 0, 255));
    stored.mat()(cv::Rect(0, 0, 100, 50)).setTo(cv::Scalar(255, 0, 0, 255));  // top-left quarter blue
    const auto picture = img::Image::make(stored);

    // False lets the canvas grow or shrink to the turned picture's bounding box, so a quarter turn
    // swaps 200 × 100 into 100 × 200.
    const auto quarter = rotated(*picture, 90, false);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->size(), (Size2D{100, 200}));
    // Turned clockwise on screen: the top-left quarter is now at the top right.
    EXPECT_EQ(quarter->pixels()->mat().at<cv::Vec4b>(10, 90), cv::Vec4b(255, 0, 0, 255));
    // The stored bottom-left quarter, which is green, has moved to the top left.
    EXPECT_EQ(quarter->pixels()->mat().at<cv::Vec4b>(10, 10), cv::Vec4b(0, 255, 0, 255));

    // True keeps the canvas at 200 × 100: the turned picture's ends are cut off, and the corners
    // it no longer covers are opaque black.
    const auto kept = rotated(*picture, 45, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->size(), (Size2D{200, 100}));
    EXPECT_EQ(kept->pixels()->mat().at<cv::Vec4b>(0, 0), cv::Vec4b(0, 0, 0, 255));
    EXPECT_EQ(kept->pixels()->mat().at<cv::Vec4b>(50, 100)[1], 255);

    const auto diagonal = rotated(*picture, 45, false);
    ASSERT_NE(diagonal, nullptr);
    // At 45° both sides of the bounding box are (200 + 100) × cos 45° = 212.13.
    EXPECT_EQ(diagonal->size(), (Size2D{212, 212}));  // 300 × cos 45°, floored
}

// Only left and right are exchanged and the rows keep their order, so the reference is a single
// flip about the vertical axis (code 1) and not a turn by 180°.
TEST(RotatedHalfTurn, MirrorsTheStoredPixelsLeftToRight) {
    const img::Bitmap stored = pattern(6, 4);
    const auto turned = rotatedHalfTurn(*img::Image::make(stored, 2));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->scale(), 2);
    cv::Mat mirrored;
    cv::flip(stored.mat(), mirrored, 1);
    EXPECT_TRUE(samePixels(turned->pixels()->mat(), mirrored));
    EXPECT_EQ(rotatedHalfTurn(*img::Image::make(img::Bitmap())), nullptr);
}

TEST(OrientationFlips, FollowTheFlagTables) {
    using O = Orientation;
    struct Row {
        O receiver, topToBottom, leftToRight, clockwise;
    };
    // Each row gives the orientation that a picture must carry after one operation. Clockwise
    // turns run in two separate rings: up, right, down, left, and the same order among the
    // mirrored four.
    const Row table[] = {
        {O::up, O::downMirrored, O::upMirrored, O::right},
        {O::down, O::upMirrored, O::downMirrored, O::left},
        {O::left, O::leftMirrored, O::rightMirrored, O::up},
        {O::right, O::rightMirrored, O::leftMirrored, O::down},
        {O::upMirrored, O::down, O::up, O::rightMirrored},
        {O::downMirrored, O::up, O::down, O::leftMirrored},
        {O::leftMirrored, O::left, O::right, O::upMirrored},
        {O::rightMirrored, O::right, O::left, O::downMirrored},
    };
    // The bitmap is held by a shared pointer so that the test can tell, by comparing pointers,
    // that a flip changes only the orientation and copies no pixels.
    const auto pixels = std::make_shared<const img::Bitmap>(pattern(3, 2));
    for (const Row& row : table) {
        SCOPED_TRACE(static_cast<int>(row.receiver));
        const auto picture = img::Image::make(pixels, 2, row.receiver);
        const auto flipped = zvr_flipImageTopToBottomOfImage(*picture);
        EXPECT_EQ(flipped->orientation(), row.topToBottom);
        EXPECT_EQ(flipped->pixels(), pixels) << "the bitmap is kept";
        EXPECT_EQ(flipped->scale(), 2);
        EXPECT_EQ(zvr_flipImageLeftToRightOfImage(*picture)->orientation(), row.leftToRight);
        EXPECT_EQ(zvr_rotateImageClockWiseOfImage(*picture)->orientation(), row.clockwise);

        // Two checks that do not lean on the table's values: mirroring twice and turning four
        // times must both lead back to the start.
        EXPECT_EQ(zvr_flipImageLeftToRightOfImage(*zvr_flipImageLeftToRightOfImage(*picture))->orientation(),
                  row.receiver);
        auto turned = picture;
        for (int i = 0; i < 4; ++i) turned = zvr_rotateImageClockWiseOfImage(*turned);
        EXPECT_EQ(turned->orientation(), row.receiver);
    }
    // Here a value outside the named eight is passed through unchanged, whereas zvr_scaleAndRotate
    // throws on one.
    const auto odd = img::Image::make(pixels, 1, static_cast<O>(8));
    EXPECT_EQ(zvr_rotateImageClockWiseOfImage(*odd)->orientation(), static_cast<O>(8));
}

struct BlackCase {
    const char* name;
    cv::Scalar fill;         // premultiplied BGRA of every pixel
    bool oneRedPixel;        // (200, 0, 0) opaque at one place
    bool black;
};

class IsBlackImage : public testing::TestWithParam<BlackCase> {};

TEST_P(IsBlackImage, FindsBrightPixels) {
    const auto& c = GetParam();
    img::Bitmap bitmap(64, 48);
    bitmap.mat().setTo(c.fill);
    // Row 40, column 60 is a single pixel among 3072, so neither an average nor a coarse sample of
    // the picture would reliably find it.
    if (c.oneRedPixel) bitmap.mat().at<cv::Vec4b>(40, 60) = cv::Vec4b(0, 0, 200, 255);
    EXPECT_EQ(zvr_isBlackImage(*img::Image::make(bitmap)), c.black);
}

// For opaque pixels the limit lies between 127 and 128, and one channel is enough, as the green
// case shows. Alpha counts too: a stored 128 is bright at alpha 255 but not at alpha 128, while
// white at 192 is bright enough again.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsBlackImage,
    testing::Values(BlackCase{"transparent", cv::Scalar::all(0), false, true},
                    BlackCase{"opaqueBlack", cv::Scalar(0, 0, 0, 255), false, true},
                    BlackCase{"oneRedPixel", cv::Scalar(0, 0, 0, 255), true, false},
                    BlackCase{"halfTransparentWhite", cv::Scalar(128, 128, 128, 128), false, true},
                    BlackCase{"mostlyOpaqueWhite", cv::Scalar(192, 192, 192, 192), false, false},
                    BlackCase{"opaqueMidGrey", cv::Scalar(127, 127, 127, 255), false, true},
                    BlackCase{"opaqueGreen128", cv::Scalar(0, 128, 0, 255), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With no pixels there is no bright one to find, so the answer is true and not an error.
TEST(IsBlackImage, APictureWithoutPixelsIsBlack) { EXPECT_TRUE(zvr_isBlackImage(*img::Image::make(img::Bitmap()))); }

TEST(ImageWithName, PrefersTheScreenScaleFileAndStaysInsideTheBundle) {
    const ScreenScale screen(2);
    const test::TempRoot root;
    const auto& folder = root.path();
    // Only "icon" has a second file for the 2× screen. "plain" exists in one version, so its
    // lookup has to fall back to scale 1.
    ASSERT_TRUE(img::Image::make(pattern(2, 2))->writePNG(folder / "plain.png").ok());
    ASSERT_TRUE(img::Image::make(pattern(2, 2))->writePNG(folder / "icon.png").ok());
    ASSERT_TRUE(img::Image::make(pattern(4, 4))->writePNG(folder / "icon@2x.png").ok());

    const auto icon = zvr_imageWithName("icon", folder);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->scale(), 2);
    // The 4 × 4 file at scale 2 measures 2 × 2 points, the same as the plain file would; the scale
    // shows which of the two was loaded.
    EXPECT_EQ(icon->size(), (Size2D{2, 2}));

    const auto plain = zvr_imageWithName("plain.png", folder);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->scale(), 1);

    EXPECT_EQ(zvr_imageWithName("missing", folder), nullptr);
    // This path leaves the folder and comes straight back to a file that exists, so null here
    // means that the route itself is refused.
    EXPECT_EQ(zvr_imageWithName("../" + folder.filename().string() + "/icon", folder), nullptr);
    EXPECT_EQ(zvr_imageWithName("", folder), nullptr);
}

TEST(PictureHelpersOnThePortrait, WritesUprightTurnedAndMirroredCopies) {
    auto loaded = img::Image::load(test::dataPath("portrait.png"));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const auto portrait = *loaded;
    const auto turned = rotated(*portrait, 30, false);
    const auto mirrored = rotatedHalfTurn(*portrait);
    const auto small = resizedWithUnitScale(*portrait, {128, 128});
    ASSERT_TRUE(turned && mirrored && small);
    EXPECT_EQ(small->pixelWidth(), 128);
    // A real photograph must count as not black, which complements the flat bitmaps used above.
    EXPECT_FALSE(zvr_isBlackImage(*portrait));
    // The three files are for looking at; the test does not check whether writing them succeeded.
    turned->writePNG(test::outputPath("portrait_rotated30.png"));
    mirrored->writePNG(test::outputPath("portrait_rotatedHalfTurn.png"));
    small->writePNG(test::outputPath("portrait_resized128.png"));
}

}  // namespace
}  // namespace pellix
