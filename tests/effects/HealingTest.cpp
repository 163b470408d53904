// Healing by inpainting and the smoothing brushes' pass: a dark spot on the portrait's cheek is
// filled in from the skin around it, only where it was painted; the preview, erase mode and the
// smoothing blur; empty and mismatched masks.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "effects/InpaintBlend_Metal.hpp"
#include "effects/MembraneFill.hpp"
#include "platform/core/Console.hpp"
#include "platform/filters/GaussianBlur.hpp"
#include "tests/effects/EffectsTestSupport.hpp"

namespace pellix {
namespace {

using filters::test::maxDifference;
using filters::test::pixel;
using filters::test::solid;

const cv::Point kSpot(196, 128);  // on the portrait's left cheek
constexpr int kSpotRadius = 6, kPaintRadius = 8;

// The portrait with a dark spot on the cheek, and the brush's mask over it (cyan, as the canvas
// brush paints).
img::ImagePtr spotted() {
    cv::Mat pixels = test::portraitBitmap().mat().clone();
    cv::circle(pixels, kSpot, kSpotRadius, cv::Scalar(30, 40, 60, 255), cv::FILLED);
    return img::Image::make(img::Bitmap(pixels));
}

img::ImagePtr paint(cv::Size size, int radius) {
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC4);
    if (radius > 0) cv::circle(mask, kSpot, radius, cv::Scalar(255, 255, 0, 255), cv::FILLED);
    return img::Image::make(img::Bitmap(mask));
}

cv::Mat disc(cv::Size size, int radius) {
    cv::Mat m = cv::Mat::zeros(size, CV_8U);
    cv::circle(m, kSpot, radius, cv::Scalar(255), cv::FILLED);
    return m;
}

// The mean colour of the spot against the mean of the skin ring around the painted area.
double spotContrast(const cv::Mat& bgra) {
    const cv::Size size = bgra.size();
    const cv::Scalar spot = cv::mean(bgra, disc(size, kSpotRadius));
    const cv::Scalar ring = cv::mean(bgra, disc(size, kPaintRadius + 6) & ~disc(size, kPaintRadius + 2));
    double most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(spot[c] - ring[c]));
    return most;
}

void writePair(const cv::Mat& before, const cv::Mat& after, const std::string& name) {
    const cv::Rect around(kSpot.x - 40, kSpot.y - 40, 80, 80);
    cv::Mat pair, large;
    cv::hconcat(before(around), after(around), pair);
    cv::resize(pair, large, {}, 4, 4, cv::INTER_NEAREST);
    img::Image::make(img::Bitmap(large.clone()))->writePNG(test::outputPath(name));
}

TEST(Healing, ADarkSpotIsFilledInFromTheSkinAroundItAndNothingElseChanges) {
    const img::ImagePtr picture = spotted();
    const img::ImagePtr mask = paint(picture->pixels()->mat().size(), kPaintRadius);
    ASSERT_GT(spotContrast(picture->pixels()->mat()), 80);
    const cv::Mat outside = ~disc(picture->pixels()->mat().size(), kPaintRadius + 1);

    core::ConsoleCapture console;
    const img::ImagePtr inpainted = OpenCVUtils::applyInPaintAfterMaskUpdateOn(picture, mask);
    ASSERT_TRUE(inpainted);
    EXPECT_TRUE(console.contains("orig: 4, orig2: 3, mask: 4, gray: 1"));
    EXPECT_TRUE(inpainted->pixels()->isOpaque());
    EXPECT_LE(spotContrast(inpainted->pixels()->mat()), 6);
    cv::Mat same;
    picture->pixels()->mat().copyTo(same, outside);
    cv::Mat healedOutside;
    inpainted->pixels()->mat().copyTo(healedOutside, outside);
    EXPECT_EQ(maxDifference(img::Bitmap(same), img::Bitmap(healedOutside)), 0);

    // The brush's own way: the healed patch (inpainted, then blurred by 5) through the pass.
    const core::Size2D size = picture->size();
    auto pass = MetalShader::make<InpaintBlend_Metal>(size);
    const auto source = test::textureOf(picture);
    pass->textureDrawer->drawWithTexture(source, pass->currentTexture());
    const auto patch = OpenCVUtils::healedPatch(*picture, *mask, core::Rect2D{{170, 100}, {60, 60}});
    ASSERT_TRUE(patch);
    EXPECT_LE(patch->pixels.width(), 2 * kPaintRadius + 2 * (16 + 15) + 2);
    pass->setInpaintPatch(*patch);
    pass->drawWithTexture(source, test::textureOf(mask), true);
    const cv::Mat healed = test::pixelsOf(pass->blenedTexture()).mat();
    EXPECT_LE(spotContrast(healed), 6);
    cv::Mat healedOut;
    healed.copyTo(healedOut, outside);
    EXPECT_LE(maxDifference(img::Bitmap(same), img::Bitmap(healedOut)), 0);
    writePair(picture->pixels()->mat(), healed, "heal_spot.png");
}

TEST(Healing, EmptyOrMismatchedMasksHealNothing) {
    const img::ImagePtr picture = spotted();
    const cv::Size size = picture->pixels()->mat().size();
    const img::ImagePtr empty = paint(size, 0);
    const auto unchanged = OpenCVUtils::applyInPaintAfterMaskUpdateOn(picture, empty);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(maxDifference(*unchanged->pixels(), *picture->pixels()), 0);
    EXPECT_FALSE(OpenCVUtils::healedPatch(*picture, *empty));
    EXPECT_FALSE(OpenCVUtils::healedPatch(*picture, *paint(size, kPaintRadius), core::Rect2D{{0, 0}, {50, 50}}))
        << "no paint where the caller says it lies";
    core::ConsoleCapture console;
    const img::ImagePtr smaller = paint(size / 2, 3);
    EXPECT_EQ(OpenCVUtils::applyInPaintAfterMaskUpdateOn(picture, smaller), nullptr);
    EXPECT_FALSE(OpenCVUtils::healedPatch(*picture, *smaller));
    EXPECT_TRUE(console.contains("not the picture's size"));
    EXPECT_EQ(OpenCVUtils::applyInPaintAfterMaskUpdateOn(nullptr, empty), nullptr);

    // The pass with an empty mask keeps the strokes so far.
    auto pass = MetalShader::make<InpaintBlend_Metal>(picture->size());
    const auto source = test::textureOf(picture);
    pass->textureDrawer->drawWithTexture(source, pass->currentTexture());
    pass->setInpainTextureImage(solid(size.width, size.height, {0, 255, 0, 255}));
    for (const gpu::TexturePtr& mask : {test::textureOf(empty), gpu::TexturePtr()}) {
        pass->drawWithTexture(source, mask, true);
        EXPECT_EQ(maxDifference(test::pixelsOf(pass->blenedTexture()), *picture->pixels()), 0);
    }
}

// The heal's fill over a wide area of a picture shaded evenly across (a plane in each colour): it
// goes on with the shading, to within a level, with nothing of a seam where its two sides meet.
// At the picture's edges it keeps within the colours around it; with nothing marked, or nothing
// left to fill from, the picture comes back as it was.
TEST(Healing, TheMembraneFillGoesOnWithTheShadingAroundAWideArea) {
    cv::Mat shaded(120, 200, CV_8UC3);
    for (int y = 0; y < shaded.rows; ++y)
        for (int x = 0; x < shaded.cols; ++x)
            shaded.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<std::uint8_t>(40 + 0.9 * x),
                                                   cv::saturate_cast<std::uint8_t>(60 + y),
                                                   cv::saturate_cast<std::uint8_t>(220 - 0.5 * x - 0.4 * y));
    cv::Mat hole = cv::Mat::zeros(shaded.size(), CV_8U);
    cv::ellipse(hole, {100, 60}, {70, 40}, 20, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::Mat blotted = shaded.clone();
    blotted.setTo(cv::Scalar(20, 20, 20), hole);
    const cv::Mat filled = membraneFill(blotted, hole);
    cv::Mat difference;
    cv::absdiff(filled, shaded, difference);
    double most = 0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &most);
    EXPECT_LE(most, 1);

    // Filled from the right only, it stays within the colours it is filled from.
    const cv::Rect strip(0, 0, 60, 120), rest(60, 0, 140, 120);
    cv::Mat edge = cv::Mat::zeros(shaded.size(), CV_8U);
    edge(strip).setTo(255);
    double lowest = 0, highest = 0, darkest = 0, lightest = 0;
    cv::minMaxLoc(membraneFill(shaded, edge)(strip).reshape(1), &lowest, &highest);
    cv::minMaxLoc(shaded(rest).reshape(1), &darkest, &lightest);
    EXPECT_GE(lowest, darkest);
    EXPECT_LE(highest, lightest);

    const cv::Mat none = cv::Mat::zeros(shaded.size(), CV_8U), all(shaded.size(), CV_8U, cv::Scalar(255));
    for (const cv::Mat& marked : {none, all})
        EXPECT_EQ(cv::norm(membraneFill(blotted, marked), blotted, cv::NORM_INF), 0);
}

TEST(InpaintBlend, PreviewHealAndEraseDrawWhatTheBrushShows) {
    const core::Size2D size{16, 16};
    auto pass = MetalShader::make<InpaintBlend_Metal>(size);
    const auto start = test::textureOf(solid(16, 16, {10, 20, 30, 255}));
    pass->textureDrawer->drawWithTexture(test::textureOf(solid(16, 16, {50, 60, 70, 255})), pass->currentTexture());
    pass->setInpainTextureImage(solid(16, 16, {200, 210, 220, 255}));
    cv::Mat half = cv::Mat::zeros(16, 16, CV_8UC4);
    half.colRange(0, 8).setTo(cv::Scalar(255, 255, 0, 255));
    const auto mask = test::textureOf(img::Image::make(img::Bitmap(half)));
    struct Case {
        const char* what;
        bool ended, erase;
        cv::Vec4b painted;
    };
    const Case cases[] = {{"painting: opaque blue over the strokes", false, false, {255, 0, 0, 255}},
                          {"stroke ended: the healed picture", true, false, {200, 210, 220, 255}},
                          {"erasing: the picture of the tool's start", false, true, {10, 20, 30, 255}},
                          {"erasing, stroke ended", true, true, {10, 20, 30, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pass->setEraseModeEnabled(c.erase);
        EXPECT_EQ(pass->getEraseModeEnabled(), c.erase);
        pass->drawWithTexture(start, mask, c.ended);
        const img::Bitmap out = test::pixelsOf(pass->blenedTexture());
        EXPECT_EQ(pixel(out, 3, 8), c.painted);
        EXPECT_EQ(pixel(out, 12, 8), (cv::Vec4b{50, 60, 70, 255})) << "unpainted: the strokes so far";
    }
    // The two-argument draw is the preview.
    pass->setEraseModeEnabled(false);
    pass->drawWithTexture(start, mask);
    EXPECT_EQ(pixel(test::pixelsOf(pass->blenedTexture()), 3, 8), (cv::Vec4b{255, 0, 0, 255}));
}

TEST(InpaintBlend, SmoothingBlursByTheVariationsRadius) {
    const img::ImagePtr& portrait = test::portraitImage();
    auto pass = MetalShader::make<InpaintBlend_Metal>(portrait->size());
    {
        core::ConsoleCapture console;
        pass->generateSmoothTexture(portrait);
        EXPECT_EQ(pass->inpaintTexture, nullptr);
        EXPECT_TRUE(console.contains("no smoothing variation"));
    }
    for (const auto& [variation, radius] : {std::pair{SmoothVeriation::smooth, 2.0}, {SmoothVeriation::smoother, 5.0}}) {
        pass->generateSmoothTexture(portrait, variation);
        EXPECT_EQ(pass->currentSmoothVariation, variation);
        img::Bitmap expected(portrait->pixelWidth(), portrait->pixelHeight());
        filters::gaussianBlur(*portrait->pixels(), expected, radius);
        EXPECT_LE(maxDifference(test::pixelsOf(pass->inpaintTexture), expected), 1) << radius;
        pass->inpaintTexture = nullptr;
        pass->generateSmoothTexture(portrait);  // the stored variation
        EXPECT_LE(maxDifference(test::pixelsOf(pass->inpaintTexture), expected), 1) << radius;
    }
    pass->setSmoothFactor(0.3f);
    EXPECT_FLOAT_EQ(pass->smoothFactor, 0.3f);
}

}  // namespace
}  // namespace pellix
