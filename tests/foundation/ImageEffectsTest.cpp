/*
 * Checks the blur and tint effects from the inside out: first the kernel size rule, then the box
 * and matrix kernels on raw matrices, then whole pictures through applyBlurWithRadius and the
 * named effects. Kernel results are compared byte for byte with a reference, while blurred
 * pictures are read back at single pixels with a small tolerance. Results are drawn at the
 * screen's scale, so the tests that look at a result set that scale first and keep the setting
 * alive until they end.
 */
#include "foundation/ImageEffects.hpp"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "foundation/ImageKernels.hpp"
#include "tests/support/TestSupport.hpp"
#include "tests/support/ScopedScreenScale.hpp"
#include "tests/support/ScopedWorkerCount.hpp"

namespace pellix {
namespace {

using core::Size2D;

using ScreenScale = test::ScopedScreenScale;

// The fixed seed gives the same picture on each run. The upper bound of 256 is exclusive, so all
// byte values can occur.
cv::Mat noise(int width, int height, int seed) {
    cv::Mat m(height, width, CV_8UC4);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

// The size is in points and the pixel count is truncated: {0.5, 10} at scale 4 stores 2 × 40
// pixels.
img::ImagePtr uniform(Size2D points, cv::Scalar bgra, double scale = 1) {
    img::Bitmap bitmap(static_cast<int>(points.width * scale), static_cast<int>(points.height * scale));
    bitmap.mat().setTo(bgra);
    return img::Image::make(bitmap, scale);
}

cv::Vec4b pixel(const img::ImagePtr& picture, int x, int y) { return picture->pixels()->mat().at<cv::Vec4b>(y, x); }

TEST(BoxKernelSize, FollowsTheThreeBoxRuleMadeOdd) {
    struct Case {
        double radius;
        int size;
    };
    // 20 pixels (radius 10 on a 2× screen): floor(37.6 + 0.5) = 38, made odd.
    for (const Case c : {Case{20, 39}, Case{1, 3}, Case{0.1, 1}, Case{60, 113}}) {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(boxKernelSizeForRadius(c.radius), c.size);
    }
}

// Its bands follow the number of workers: whatever that number, they join into the whole
// picture's blur.
TEST(BoxConvolve, BandsOnAllCoresJoinWithoutSeams) {
    for (const int workers : {1, 2, 8})
        for (const int kernel : {3, 39, 301}) {  // the last is larger than the picture
            SCOPED_TRACE(::testing::Message() << workers << " workers, kernel " << kernel);
            test::ScopedWorkerCount scoped(workers);
            // The kernel size doubles as the seed. The 257 rows do not divide evenly by 2 or 8, so
            // the bands cannot all be equally high.
            const cv::Mat source = noise(173, 257, kernel);
            cv::Mat ours, reference;
            boxConvolve(source, ours, kernel);
            // The reference repeats the border pixels outwards, and the match must be exact: one
            // byte off at the edge or where two bands meet fails.
            cv::blur(source, reference, cv::Size(kernel, kernel), cv::Point(-1, -1), cv::BORDER_REPLICATE);
            EXPECT_EQ(cv::norm(ours, reference, cv::NORM_INF), 0);
        }
}

TEST(MatrixMultiply, MultipliesBytesInMemoryOrderAndClamps) {
    const cv::Mat source = noise(64, 37, 5);
    cv::Mat same;
    // With a divisor of 256, weights of 256 on the diagonal mean one, so the picture must come
    // back unchanged.
    matrixMultiply(source, same, {256, 0, 0, 0, 0, 256, 0, 0, 0, 0, 256, 0, 0, 0, 0, 256}, 256);
    EXPECT_EQ(cv::norm(same, source, cv::NORM_INF), 0);

    // Row 0 (blue) feeds every colour channel twice over: saturates at 255 from blue 128 up.
    cv::Mat onePixel(1, 1, CV_8UC4, cv::Scalar(130, 10, 20, 200)), result;
    // Blue 130 gives 130 × 512 / 256 = 260, clamped to 255. Green and red have rows of zeros and
    // add nothing; alpha keeps its 200 through the last weight.
    matrixMultiply(onePixel, result, {512, 512, 512, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 256}, 256);
    EXPECT_EQ(result.at<cv::Vec4b>(0, 0), cv::Vec4b(255, 255, 255, 200));
}

TEST(ApplyBlur, AnswersNothingForPicturesItCannotUse) {
    // This picture does hold 2 × 40 pixels, so it is refused for being under one point wide, not
    // for being empty.
    EXPECT_EQ(applyBlurWithRadius(*uniform({0.5, 10}, cv::Scalar::all(255), 4), 5, std::nullopt, 1, nullptr), nullptr);
    EXPECT_EQ(applyBlurWithRadius(*img::Image::make(img::Bitmap()), 5, std::nullopt, 1, nullptr), nullptr);
    const auto picture = uniform({4, 4}, cv::Scalar::all(255));
    // An empty mask makes the whole call answer null, even though the picture itself is usable.
    EXPECT_EQ(applyBlurWithRadius(*picture, 5, std::nullopt, 1, img::Image::make(img::Bitmap())), nullptr);
}

TEST(ApplyBlur, ASaturationChangeWithoutBlurLeavesNoTrace) {
    const ScreenScale screen(2);
    const auto red = uniform({8, 6}, cv::Scalar(40, 40, 200, 255));
    // Saturation 0 would turn the red grey, but with radius 0 and no tint the colour must come
    // through untouched.
    const auto result = applyBlurWithRadius(*red, 0, std::nullopt, 0, nullptr);
    ASSERT_NE(result, nullptr);
    // The 8 points are redrawn for a 2× screen, hence 16 pixels from a picture stored with 8.
    EXPECT_EQ(result->pixelWidth(), 16);
    EXPECT_EQ(result->scale(), 2);
    EXPECT_EQ(pixel(result, 3, 3), cv::Vec4b(40, 40, 200, 255));
}

TEST(ApplyBlur, SaturationZeroWithABlurTurnsGreyOnlyInsideTheMask) {
    const ScreenScale screen(1);
    const auto red = uniform({8, 8}, cv::Scalar(40, 40, 200, 255));
    // White on the mask's first rows; drawn upright in the effect's flipped space, so the top.
    img::Bitmap mask(8, 8);
    mask.mat().rowRange(0, 4).setTo(cv::Scalar::all(255));
    // A radius of 0.01 gives a kernel of one pixel by the rule above, so the blur path is taken
    // without smearing colour across the mask's edge.
    const auto result = applyBlurWithRadius(*red, 0.01, std::nullopt, 0, img::Image::make(mask));
    ASSERT_NE(result, nullptr);
    const cv::Vec4b top = pixel(result, 4, 1), bottom = pixel(result, 4, 6);
    // (720 + 7320 + 10800) / 256 = 73 in whole numbers; the tolerance of 2 covers rounding on the
    // way.
    const int grey = (40 * 18 + 40 * 183 + 200 * 54) / 256;  // the matrix's weights × 256
    EXPECT_NEAR(top[0], grey, 2);
    EXPECT_NEAR(top[2], grey, 2);
    EXPECT_EQ(bottom, cv::Vec4b(40, 40, 200, 255));
}

TEST(ApplyBlur, BlursAnEdgeAndKeepsFlatAreas) {
    const ScreenScale screen(1);
    img::Bitmap halves(64, 16);
    halves.mat().setTo(cv::Scalar(0, 0, 0, 255));
    halves.mat().colRange(32, 64).setTo(cv::Scalar::all(255));
    const auto result = applyBlurWithRadius(*img::Image::make(halves), 3, std::nullopt, 1, nullptr);
    ASSERT_NE(result, nullptr);
    // Radius 3 gives a kernel of 7, and three such boxes reach 9 pixels. Columns 2 and 61 are
    // about 30 from the edge and must stay exact, while 31 and 32 on either side of it must mix.
    EXPECT_EQ(pixel(result, 2, 8)[1], 0);
    EXPECT_EQ(pixel(result, 61, 8)[1], 255);
    EXPECT_GT(pixel(result, 31, 8)[1], 60);
    EXPECT_LT(pixel(result, 32, 8)[1], 195);
}

TEST(Effects, LayTheirTintOverTheBlur) {
    const ScreenScale screen(2);
    const auto white = uniform({20, 20}, cv::Scalar::all(255));
    struct Case {
        const char* name;
        img::ImagePtr result;
        double expectedGreen;
    };
    // The expected green is white times what the tint lets through, plus the tint's own green
    // times its opacity. Dark: 255 × (0.27 + 0.0803) ≈ 89; red tint: 255 × 0.4 = 102. The effects
    // run while this array is built, so the screen scale has to be set before it.
    const Case cases[] = {
        {"dark", applyDarkEffect(*white), 255 * (0.27 + 0.11 * 0.73)},
        {"light", applyLightEffect(*white), 255},
        {"extraLight", applyExtraLightEffect(*white), 255 * (0.18 + 0.97 * 0.82)},
        {"tintRed", applyTintEffectWithColor(*white, img::Color{1, 0, 0, 1}), 255 * 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.result, nullptr);
        EXPECT_EQ(c.result->pixelWidth(), 40);
        EXPECT_NEAR(pixel(c.result, 20, 20)[1], c.expectedGreen, 2);
        EXPECT_EQ(pixel(c.result, 20, 20)[3], 255);
    }
    // The red tint adds back in red what it takes from the white, 0.4 + 0.6, so that channel stays
    // full.
    EXPECT_EQ(pixel(cases[3].result, 20, 20)[2], 255);
}

TEST(Effects, OnThePortrait) {
    const ScreenScale screen(1);
    auto loaded = img::Image::load(test::dataPath("portrait.png"));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const auto dark = applyDarkEffect(**loaded);
    const auto tint = applyTintEffectWithColor(**loaded, img::Color{0.2, 0.4, 1, 1});
    ASSERT_TRUE(dark && tint);
    EXPECT_EQ(dark->pixelWidth(), (*loaded)->pixelWidth());
    dark->writePNG(test::outputPath("portrait_darkEffect.png"));
    tint->writePNG(test::outputPath("portrait_tintEffect.png"));
}

}  // namespace
}  // namespace pellix
