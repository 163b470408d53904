// Teeth whitening: the colour shift and tone curve of the whitening filter group, and the pass on
// the portrait's smile through a teeth mask: whiter, less yellow teeth, nothing else changed.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "effects/TeethWhiteningBlend_Metal.hpp"
#include "effects/ZVRFxlaneTeethWhiteningFilter.hpp"
#include "face/ColorSpaces.hpp"
#include "platform/core/Console.hpp"
#include "tests/effects/EffectsTestSupport.hpp"

namespace pellix {
namespace {

using filters::test::maxDifference;
using filters::test::pixel;
using filters::test::solid;

// Each colour runs through the shift filter alone, as a flat 4 × 4 picture. Only the largest
// component should decide the result, so differing hues with the same maximum end as the same warm
// grey.
TEST(TeethWhiteningFilter, ColoursBecomeAWarmGreyOfTheirBrightness) {
    // The tint: grey 128 with 15/360 of the hue 10/360, which is (1, 1/6, 0).
    const double s = 15.0 / 360, grey = 128.0 / 255;
    // Each component is grey × (1 − s) + s × hue. With s = 0.0417 and grey = 0.502 this gives
    // about (0.523, 0.488, 0.481), or (133, 124, 123) in bytes.
    const double tint[3] = {grey * (1 - s) + s, grey * (1 - s) + s / 6, grey * (1 - s)};
    struct Case {
        cv::Vec4b bgra;
        double red, green, blue;  // expected, 0…1
    };
    // Pixels are written in BGRA order. Black and white pin the ends, where no tint may show; {0,
    // 0, 64} should become about (67, 62, 61) in RGB although its green and blue are 0.
    const Case cases[] = {
        {{0, 0, 0, 255}, 0, 0, 0},
        {{255, 255, 255, 255}, 1, 1, 1},
        {{30, 60, 128, 255}, tint[0], tint[1], tint[2]},       // largest component 0.5
        {{0, 0, 64, 255}, tint[0] / 2, tint[1] / 2, tint[2] / 2},  // 0.25: halfway from black
    };
    for (const Case& c : cases) {
        auto shift = std::make_shared<TeethColourShiftFilter>();
        const auto out = filters::test::through(shift, solid(4, 4, c.bgra));
        const cv::Vec4b p = pixel(*out->pixels(), 2, 2);
        EXPECT_NEAR(p[2], c.red * 255, 1);
        EXPECT_NEAR(p[1], c.green * 255, 1);
        EXPECT_NEAR(p[0], c.blue * 255, 1);
        EXPECT_EQ(p[3], 255);
    }
    // The group's curve lifts the middle tones: 0.45 becomes 0.55.
    ZVRFxlaneTeethWhiteningFilter group;
    // 115 / 255 is 0.451 and 0.55 × 255 is 140.25, so 140 or 141 passes. The curve is taken out of
    // the group and run by itself, which keeps the colour shift out of this value.
    const auto curved = filters::test::through(group.toneCurveFilter, solid(4, 4, {115, 115, 115, 255}));
    EXPECT_NEAR(pixel(*curved->pixels(), 1, 1)[0], 0.55 * 255, 1);
}

// The portrait's mouth interior from its stored points (d60…d67), as a white-on-black mask.
img::ImagePtr teethMask(cv::Size size) {
    std::ifstream file(test::dataPath("portrait_landmarks68.json"));
    const auto json = nlohmann::json::parse(file);
    std::vector<cv::Point> mouth;
    // The points are pixel positions on the portrait, so the mask fits only if size is the
    // portrait's. Their stored order is the order in which fillPoly joins them into an outline.
    for (int i = 60; i <= 67; ++i) mouth.emplace_back(json.at("points")[i][0].get<int>(), json.at("points")[i][1].get<int>());
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC4);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{mouth}, cv::Scalar(255, 255, 255, 255));
    return img::Image::make(img::Bitmap(mask));
}

// Averages the coded RGB values first and converts that single mean. The region is a one-channel
// mask whose non-zero pixels count; an empty one gives a mean of 0, which is black.
LABColor meanLab(const cv::Mat& bgra, const cv::Mat& region) {
    const cv::Scalar m = cv::mean(bgra, region);
    return RGBColor{m[2] / 255, m[1] / 255, m[0] / 255, 1}.toLAB();
}

TEST(TeethWhiteningBlend, TheTeethGetLighterAndLessYellowAndNothingElseChanges) {
    const img::ImagePtr& portrait = test::portraitImage();
    const cv::Size size = test::portraitBitmap().mat().size();
    const img::ImagePtr mask = teethMask(size);
    auto pass = MetalShader::make<TeethWhiteningBlend_Metal>(portrait->size());
    const auto source = test::textureOf(portrait);
    const auto maskTexture = test::textureOf(mask);

    // Without the whitened textures the pass must hand back its source to the byte, even under the
    // mask.
    pass->drawWithTexture(source, maskTexture);
    EXPECT_EQ(maxDifference(test::pixelsOf(pass->blenedTexture()), test::portraitBitmap()), 0) << "nothing prepared yet";

    pass->generateTeethWhiteningFilterdTexture(portrait);
    ASSERT_TRUE(pass->filteredTexture && pass->fxlaneFilteredTexture);
    pass->drawWithTexture(source, maskTexture);
    const cv::Mat after = test::pixelsOf(pass->blenedTexture()).mat();
    cv::Mat teeth;
    cv::extractChannel(mask->pixels()->mat(), teeth, 0);
    cv::Mat inner;
    // Takes off the mask's rim, so the means below come from pixels inside the outline.
    cv::erode(teeth, inner, cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3}));
    const LABColor before = meanLab(test::portraitBitmap().mat(), inner), whitened = meanLab(after, inner);
    std::printf("teeth L* %.1f → %.1f, b* %.1f → %.1f\n", before.l, whitened.l, before.b, whitened.b);
    EXPECT_GT(whitened.l, before.l + 2);
    EXPECT_LT(whitened.b, before.b - 2);
    cv::Mat unchangedBefore, unchangedAfter;
    // copyTo allocates the empty target filled with zeros, then writes where the mask is 0. Both
    // copies are thus zero over the teeth, and the comparison judges just the rest.
    test::portraitBitmap().mat().copyTo(unchangedBefore, teeth == 0);
    after.copyTo(unchangedAfter, teeth == 0);
    EXPECT_EQ(maxDifference(img::Bitmap(unchangedBefore), img::Bitmap(unchangedAfter)), 0);

    // Adding the size and moving the corner back by half of it leaves a margin of 20 at the sides
    // and 15 above and below. The result must stay within the portrait, as OpenCV throws on a crop
    // that reaches outside.
    const cv::Rect mouth = cv::boundingRect(teeth) + cv::Size(40, 30) - cv::Point(20, 15);
    cv::Mat pair, large;
    cv::hconcat(test::portraitBitmap().mat()(mouth), after(mouth), pair);
    cv::resize(pair, large, {}, 4, 4, cv::INTER_NEAREST);
    img::Image::make(img::Bitmap(large.clone()))->writePNG(test::outputPath("teeth_whitening.png"));
}

TEST(TeethWhiteningBlend, PreparingAgainReplacesBothWhitenedPicturesAndNoPictureChangesNothing) {
    auto pass = MetalShader::make<TeethWhiteningBlend_Metal>(core::Size2D{8, 8});
    pass->generateTeethWhiteningFilterdTexture(solid(8, 8, {40, 120, 200, 255}));
    const auto lookup = pass->filteredTexture, shifted = pass->fxlaneFilteredTexture;
    pass->generateTeethWhiteningFilterdTexture(solid(8, 8, {10, 10, 10, 255}));
    EXPECT_NE(pass->filteredTexture, lookup);
    EXPECT_NE(pass->fxlaneFilteredTexture, shifted);
    // The first picture's red was 200 and the second's is 10, so a bound of 40 tells them apart
    // even after the whitening has lifted the dark one.
    EXPECT_LT(pixel(test::pixelsOf(pass->fxlaneFilteredTexture), 1, 1)[2], 40) << "the second picture's";
    core::ConsoleCapture console;
    const auto kept = pass->filteredTexture;
    pass->generateTeethWhiteningFilterdTexture(nullptr);
    EXPECT_EQ(pass->filteredTexture, kept);
    EXPECT_TRUE(console.contains("no picture to whiten"));
}

}  // namespace
}  // namespace pellix
