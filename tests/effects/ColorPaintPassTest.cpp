// The colour brush: the picture moves towards the chosen colour by the mask.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "effects/ColorBlend_Metal.hpp"
#include "tests/effects/EffectsTestSupport.hpp"

namespace pellix {
namespace {

using filters::test::pixel;

// A pass whose current picture is the picture.
std::shared_ptr<ColorBlend_Metal> passOver(const img::ImagePtr& picture) {
    // The picture is drawn into the pass's own current texture, which is what the brush paints
    // over. That is why the tests can hand drawWithTexture a null first argument and only a mask.
    auto pass = MetalShader::make<ColorBlend_Metal>(picture->size());
    pass->textureDrawer->drawWithTexture(test::textureOf(picture), pass->currentTexture());
    return pass;
}

gpu::TexturePtr maskOf(const cv::Mat& bgra) {
    auto texture = test::resources().getTextureOf({double(bgra.cols), double(bgra.rows)});
    // The row step goes along with the data, so a matrix with padded rows is still read correctly.
    // The matrix must have four 8-bit channels.
    texture->replaceRegion({0, 0, bgra.cols, bgra.rows}, bgra.data, bgra.step);
    return texture;
}

TEST(ColorPaintPass, PixelsMoveTowardsTheColourByTheMask) {
    struct Case {
        const char* name;
        std::array<float, 4> colour;
        int coverage;  // the mask's blue
        cv::Vec4b expected;
    };
    const cv::Vec4b grey{100, 100, 100, 255};
    // Colours are given as red, green, blue, alpha, but expected pixels as blue, green, red,
    // alpha. For the half case the mask is 128 / 255 = 0.502: red goes to 100 + 155 × 0.502 = 178
    // and the others to 100 × 0.498 = 50. The translucent white is stored as 0.5 in every channel,
    // hence 128 throughout. In the last case 2 becomes 1, while −1 and NaN become 0.
    const Case cases[] = {
        {"unpainted keeps the picture", {0, 0, 1, 1}, 0, grey},
        {"fully painted takes the colour", {0, 0, 1, 1}, 255, {255, 0, 0, 255}},
        {"half painted goes half way", {1, 0, 0, 1}, 128, {50, 50, 178, 255}},
        {"a translucent colour is premultiplied", {1, 1, 1, 0.5f}, 255, {128, 128, 128, 128}},
        {"colours beyond the range are kept within it", {2, -1, std::nanf(""), 1}, 255, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        auto pass = passOver(filters::test::solid(8, 8, grey));
        pass->selectedColor(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
        // The mask is cyan like the brush's dabs: blue, green and alpha carry the coverage and red
        // stays 0.
        pass->drawWithTexture(nullptr, maskOf(cv::Mat(8, 8, CV_8UC4, cv::Scalar(c.coverage, c.coverage, 0, c.coverage))));
        const cv::Vec4b got = pixel(test::pixelsOf(pass->blenedTexture()), 3, 3);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.expected[k], 1) << c.name;
    }
}

TEST(ColorPaintPass, WithoutAMaskTheResultIsThePicture) {
    const auto& portrait = test::portraitImage();
    auto pass = passOver(portrait);
    // A colour is chosen on purpose, so that only the missing mask can be the reason the picture
    // stays the same.
    pass->setColor(ui::Color::systemBlue());
    pass->drawWithTexture(nullptr, nullptr);
    EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), test::portraitBitmap()), 0);
}

TEST(ColorPaintPass, KeepsTheColourAndTheDrawingMode) {
    auto pass = MetalShader::make<ColorBlend_Metal>(core::Size2D{4, 4});
    // Before a choice the colour is fully transparent black, and setColor returns the same four
    // numbers that it stores.
    EXPECT_EQ(pass->colorSelected, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pass->setColor(ui::Color::gray(0.5, 1)), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(pass->colorSelected, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FALSE(pass->isDrawingMode(BrushingModeBrushing));
    pass->setDrawingMode(BrushingModeErasing);
    EXPECT_TRUE(pass->isDrawingMode(BrushingModeErasing));
    EXPECT_FALSE(pass->isDrawingMode(BrushingModeBrushing));
}

TEST(ColorPaintPass, ABrushStrokeOfBlueOnThePortrait) {
    const auto& portrait = test::portraitImage();
    auto pass = passOver(portrait);
    pass->selectedColor(0, 0, 1, 1);
    // The canvas brush gathers cyan dabs; a soft stroke across the picture at a fifth of full.
    cv::Mat stroke(portrait->pixels()->height(), portrait->pixels()->width(), CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // 51 / 255 = 0.2, the fifth of full strength that the checks below count on.
    cv::line(stroke, {60, 400}, {450, 380}, cv::Scalar(51, 51, 0, 51), 40);
    // The line is 40 thick and the blur's sigma is 6, so the middle of the stroke lies over three
    // sigmas from either edge and keeps its 0.2.
    cv::GaussianBlur(stroke, stroke, cv::Size(0, 0), 6);
    pass->drawWithTexture(nullptr, maskOf(stroke));
    const img::Bitmap painted = test::pixelsOf(pass->blenedTexture());
    (void)img::Image::make(painted)->writePNG(test::outputPath("effects_colour_brush_portrait.png"));
    // At x = 250 the line runs at about y = 390, so this pixel is on the stroke's middle. A blue
    // of 100 would rise to 131 and a red of 100 fall to 80.
    const cv::Vec4b before = pixel(test::portraitBitmap(), 250, 390), after = pixel(painted, 250, 390);
    EXPECT_NEAR(after[0], before[0] + (255 - before[0]) * 0.2, 2);
    EXPECT_NEAR(after[2], before[2] * 0.8, 2);
    // This pixel lies some 290 rows above the stroke, beyond the blur's reach, so it must match
    // exactly.
    EXPECT_EQ(pixel(painted, 250, 100), pixel(test::portraitBitmap(), 250, 100));
}

}  // namespace
}  // namespace pellix
