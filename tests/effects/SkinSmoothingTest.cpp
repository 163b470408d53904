// High-pass skin smoothing: its radius, parameters and programs, the whole chain at its ends, and
// the automatic retouch's blend and skin-mask step. (The retouch on real photos: SkinPhotosTest.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "effects/AutoRetouchBlend_Metal.hpp"
#include "effects/FxlaneBeautifyFilter.hpp"
#include "effects/ModifiedRetouchDrawer_Metal.hpp"
#include "effects/QXFxlaneHighPassSkinSmoothingFilter.hpp"
#include "effects/SmoothBlend_Metal.hpp"
#include "platform/core/Console.hpp"
#include "tests/effects/EffectsTestSupport.hpp"

namespace pellix {
namespace {

using filters::test::maxDifference;
using filters::test::pixel;
using filters::test::solid;
using Radius = QXFxlaneHighPassSkinSmoothingRadius;

// A fraction of the width is rounded up to a whole pixel: 0.006 × 1001 = 6.006 gives 7, 0.006 ×
// 1000 gives exactly 6, and 0.006 × 3024 = 18.144 gives 19. A radius given in pixels is passed on
// unrounded, so 4.5 stays 4.5 whatever the width.
TEST(SkinSmoothing, TheHighPassRadiusFollowsTheInputWidth) {
    struct Case {
        Radius radius;
        double width, expected;
    };
    const Case cases[] = {{Radius::radiusAsFractionOfImageWidth(0.006), 1001, 7},
                          {Radius::radiusAsFractionOfImageWidth(0.006), 1000, 6},
                          {Radius::radiusAsFractionOfImageWidth(0.006), 3024, 19},
                          {Radius::radiusInPixels(4.5), 1000, 4.5}};
    for (const Case& c : cases) {
        QXFxlaneHighPassSkinSmoothingFilter filter;
        // A new filter for each case keeps an earlier radius from standing in for this default.
        EXPECT_EQ(filter.maskGenerator->highPassRadiusInPixels(), 2) << "the blur's own default before any size";
        filter.setRadius(c.radius);
        // A fraction can be turned into pixels only once a width is known, so the mask generator's
        // radius is read after the size has been set.
        filter.setInputSize({c.width, 700}, 0);
        EXPECT_EQ(filter.currentInputSize(), (core::Size2D{c.width, 700}));
        EXPECT_DOUBLE_EQ(filter.maskGenerator->highPassRadiusInPixels(), c.expected) << c.width;
    }
}

TEST(SkinSmoothing, AmountAndSharpnessDriveTheDissolveAndTheSharpening) {
    QXFxlaneHighPassSkinSmoothingFilter filter;
    EXPECT_DOUBLE_EQ(filter.amount(), 0.75);
    EXPECT_FLOAT_EQ(filter.dissolveFilter->mix(), 0.75f);
    EXPECT_FLOAT_EQ(filter.sharpenFilter->sharpness(), 0.3f);
    filter.setAmount(0.8);
    EXPECT_FLOAT_EQ(filter.dissolveFilter->mix(), 0.8f);
    EXPECT_FLOAT_EQ(filter.sharpenFilter->sharpness(), 0.32f);
    filter.setSharpnessFactor(1);
    EXPECT_FLOAT_EQ(filter.sharpenFilter->sharpness(), 0.8f);
    // NaN is ignored rather than stored, so the amount keeps the 0.8 set above and no NaN reaches
    // the dissolve or the sharpening.
    filter.setAmount(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(filter.amount(), 0.8);
    // The curve keeps both ends in place and raises only the middle, taking level 120 to 146.
    EXPECT_EQ(filter.controlPoints(), (std::vector<core::Point2D>{{0, 0}, {120.0 / 255, 146.0 / 255}, {1, 1}}));
    EXPECT_EQ(filter.exposureFilter->exposure(), -1);
}

// The levels map 75/255 to 0 and 164/255 to 1 and clamp beyond that. Middle grey lands at 52.5 /
// 89, about 0.59, while a step of 0.1 to either side is already driven to pure black or white.
TEST(SkinSmoothing, HardLightsPushAwayFromMiddleGreyAndTheLevelsStayWithinRange) {
    struct Case {
        double in, out;
    };
    // 0.5 is a fixed point of the hard light; the levels take it to (0.5 − 75/255) × 255/89.
    const Case cases[] = {{0.5, (127.5 - 75) / 89}, {0.4, 0}, {0.6, 1}, {0, 0}, {1, 1}};
    for (const Case& c : cases) EXPECT_NEAR(QXCIHighPassSkinSmoothingMaskGenerator::hardLight(c.in), c.out, 1e-9) << c.in;
}

TEST(SkinSmoothing, TheProgramsComputeTheirFormulas) {
    QXCIHighPassSkinSmoothingMaskGenerator generator;
    // Channel overlay: 2 × blue × green; blue 128, green 204 give 205.
    const auto overlay = filters::test::through(generator.channelOverlayFilter, solid(8, 8, {128, 204, 10, 255}));
    EXPECT_EQ(pixel(*overlay->pixels(), 3, 3), (cv::Vec4b{205, 205, 205, 255}));
    // High pass of a flat picture: middle grey.
    const auto flat = filters::test::through(generator.highPassFilter, generator.highPassFilter, solid(16, 16, {90, 60, 30, 255}));
    EXPECT_EQ(pixel(*flat->pixels(), 5, 5), (cv::Vec4b{128, 128, 128, 255}));
    // Hard lights of a blue of 153 (0.6) are white, whatever red and green are.
    const auto light = filters::test::through(generator.hardLightFilter, solid(4, 4, {153, 0, 255, 255}));
    EXPECT_EQ(pixel(*light->pixels(), 1, 1), (cv::Vec4b{255, 255, 255, 255}));
    // A dark dot on a flat picture comes out black among light grey.
    cv::Mat dotted(32, 32, CV_8UC4, cv::Scalar(160, 180, 200, 255));
    // The dot is darker than its blurred surroundings, so its high pass falls below middle grey
    // and the hard lights push it down to 0.
    dotted.at<cv::Vec4b>(16, 16) = {40, 60, 90, 255};
    // The generator lives on the stack, so these pointers carry a deleter that does nothing. An
    // ordinary shared_ptr would try to delete a local object. The pointers must not be used after
    // the generator goes out of scope.
    const auto mask = filters::test::through(std::shared_ptr<filters::FilterGroup>(&generator, [](auto*) {}),
                                             std::shared_ptr<filters::FilterGroup>(&generator, [](auto*) {}),
                                             img::Image::make(img::Bitmap(dotted)));
    // Flat picture: the high pass stores middle grey as 128, as an 8-bit frame would.
    const double flatMask = QXCIHighPassSkinSmoothingMaskGenerator::hardLight(128 / 255.0) * 255;
    EXPECT_EQ(pixel(*mask->pixels(), 16, 16)[0], 0);
    EXPECT_NEAR(pixel(*mask->pixels(), 2, 2)[0], flatMask, 1);
}

// The composition through its three inputs: picture, dissolved picture, mask.
img::ImagePtr composed(const img::ImagePtr& picture, const img::ImagePtr& dissolved, const img::ImagePtr& mask) {
    QXFxlaneHighPassSkinSmoothingFilter filter;
    const auto& composition = filter.compositionFilter;
    auto p = filters::PictureSource::make(picture), d = filters::PictureSource::make(dissolved), m = filters::PictureSource::make(mask);
    p->addTarget(composition, 0);
    d->addTarget(composition, 1);
    m->addTarget(composition, 2);
    // The capture is requested before any source is processed, so that it applies to the frame
    // which these three inputs produce.
    composition->useNextFrameForImageCapture();
    m->processImage();
    d->processImage();
    p->processImage();
    return composition->imageFromCurrentFramebuffer();
}

// The result is dissolved + (picture − dissolved) × mask / 255. A mask of 51 is a fifth, so blue
// becomes 200 − 100 × 0.2 = 180, green 180 − 80 × 0.2 = 164 and red 160 − 60 × 0.2 = 148.
TEST(SkinSmoothing, WhereTheMaskIsWhiteThePictureStaysWhereBlackTheDissolveShows) {
    const auto picture = solid(4, 4, {100, 100, 100, 255}), dissolved = solid(4, 4, {200, 180, 160, 255});
    struct Case {
        std::uint8_t mask;
        cv::Vec4b expected;
    };
    const Case cases[] = {{255, {100, 100, 100, 255}}, {0, {200, 180, 160, 255}}, {51, {180, 164, 148, 255}}};
    for (const Case& c : cases) {
        // The mask value is put in blue alone, with green and red at 0, so the blend has to take
        // its weight from the blue channel.
        const auto out = composed(picture, dissolved, solid(4, 4, {c.mask, 0, 0, 255}));
        ASSERT_TRUE(out);
        const cv::Vec4b got = pixel(*out->pixels(), 2, 2);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1) << int(c.mask);
    }
}

// Runs the whole chain on a filter made for this call, so no amount, size or radius carries over
// between calls. Properties other than the amount keep their defaults.
img::ImagePtr smoothed(const img::ImagePtr& picture, double amount) {
    auto filter = std::make_shared<QXFxlaneHighPassSkinSmoothingFilter>();
    filter->setAmount(amount);
    return filters::test::through(filter, filter, picture);
}

TEST(SkinSmoothing, AmountZeroGivesThePictureBackAndAFlatPictureIsLiftedByTheCurve) {
    const img::ImagePtr& portrait = test::portraitImage();
    // At amount 0 the dissolve mixes in nothing and the sharpness, a multiple of the amount, is 0
    // as well. What remains is at most one level of rounding.
    EXPECT_LE(maxDifference(*smoothed(portrait, 0)->pixels(), test::portraitBitmap()), 1);
    // Flat: the mask is the hard lights of middle grey everywhere; the dissolve shows by the rest.
    const auto lifted = smoothed(solid(64, 64, {120, 120, 120, 255}), 1);
    // Level 120 is itself a control point of the curve, so the expected lifted level is 146 and
    // the full lift is 26 levels.
    const double curve = filters::ToneCurve({{0, 0}, {120.0 / 255, 146.0 / 255}, {1, 1}})(120.0 / 255) * 255;
    const double keep = QXCIHighPassSkinSmoothingMaskGenerator::hardLight(128 / 255.0);
    // The mask keeps the share `keep` of the picture, and the dissolve supplies the rest. Even at
    // amount 1 a flat area therefore gets only part of the 26 levels.
    EXPECT_NEAR(pixel(*lifted->pixels(), 32, 32)[0], 120 + (curve - 120) * (1 - keep), 1);
    // The result stays a picture of the input's size, opaque.
    const auto whole = smoothed(portrait, 0.8);
    EXPECT_EQ(whole->pixelWidth(), portrait->pixelWidth());
    EXPECT_TRUE(whole->pixels()->isOpaque());
    filters::test::writeResult(whole, "skin_smoothing_portrait.png");
}

// These sizes and this alpha are the degenerate inputs for a blur and for a radius taken from the
// width. Only the existence and the size of the result are checked, not its colours.
TEST(SkinSmoothing, OnePixelWideTinyAndTransparentPicturesSmoothToPicturesOfTheirSize) {
    struct Case {
        const char* what;
        img::ImagePtr picture;
    };
    const Case cases[] = {{"one pixel wide", solid(1, 40, {90, 120, 200, 255})},
                          {"one pixel", solid(1, 1, {90, 120, 200, 255})},
                          {"fully transparent", solid(48, 32, {0, 0, 0, 0})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = smoothed(c.picture, AutoRetouchBlend_Metal::kAmount);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->size(), c.picture->size());
    }
}

TEST(AutoRetouchBlend, TheSmoothedPictureIsBlendedByTheIntensity) {
    const core::Size2D size = test::portraitImage()->size();
    auto pass = MetalShader::make<AutoRetouchBlend_Metal>(size);
    {
        // The capture lives in its own block, so it ends before the real picture is processed.
        // With no picture the pass reports a message and leaves the filtered texture null.
        core::ConsoleCapture console;
        pass->generateFilteredTexture(nullptr);
        EXPECT_EQ(pass->filteredTexture(), nullptr);
        EXPECT_TRUE(console.contains("no picture to smooth"));
    }
    pass->generateFilteredTexture(test::portraitImage());
    ASSERT_TRUE(pass->filteredTexture());
    const img::Bitmap smooth = test::pixelsOf(pass->filteredTexture());
    // No tolerance is allowed: the pass has to give the same pixels as the plain filter chain run
    // at kAmount.
    EXPECT_LE(maxDifference(smooth, *smoothed(test::portraitImage(), AutoRetouchBlend_Metal::kAmount)->pixels()), 0);
    const auto source = test::textureOf(test::portraitImage());
    // The smoothed texture is made once above and reused for each intensity, so changing the
    // intensity needs only another draw. The result is source × (1 − t) + smoothed × t: the source
    // at 0 and the smoothed picture at 1.
    for (float t : {0.0f, 0.79f, 1.0f}) {
        pass->setFilterIntensityValue(t);
        pass->drawWithTexture(source, nullptr);
        cv::Mat expected;
        cv::addWeighted(test::portraitBitmap().mat(), 1 - t, smooth.mat(), t, 0, expected);
        EXPECT_LE(maxDifference(test::pixelsOf(pass->blenedTexture()), img::Bitmap(expected)), 1) << t;
    }
}

// The result is source + (processed − source) × mask / 255. For the mask of 128, blue is 40 + 200
// × 128 / 255, about 140, and green and red come to about 120 and 100.
TEST(ModifiedRetouchDrawer, TheProcessedPictureShowsInProportionToTheMask) {
    auto drawer = MetalShader::make<ModifiedRetouchDrawer_Metal>(core::Size2D{8, 8});
    const auto source = test::textureOf(solid(8, 8, {40, 40, 40, 255}));
    const auto processed = test::textureOf(solid(8, 8, {240, 200, 160, 255}));
    const auto target = test::resources().getTextureOf({8, 8});
    struct Case {
        std::uint8_t mask;
        cv::Vec4b expected;
    };
    const Case cases[] = {{255, {240, 200, 160, 255}}, {0, {40, 40, 40, 255}}, {128, {140, 120, 100, 255}}};
    for (const Case& c : cases) {
        // The same target is drawn again for each case, so the case with mask 0 also shows that
        // the source replaces what the white mask left there.
        drawer->applyModifiedRetouchFrom(source, test::textureOf(solid(8, 8, {c.mask, c.mask, c.mask, 255})), processed, target);
        const cv::Vec4b got = pixel(test::pixelsOf(target), 4, 4);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1) << int(c.mask);
    }
    // Without a mask (no skin mask made) the picture stays as it was.
    drawer->applyModifiedRetouchFrom(source, nullptr, processed, target);
    EXPECT_EQ(pixel(test::pixelsOf(target), 4, 4), (cv::Vec4b{40, 40, 40, 255}));
    // A plain copy through this drawer draws nothing.
    drawer->drawWithTexture(processed, target);
    EXPECT_EQ(pixel(test::pixelsOf(target), 4, 4)[0], 40);
}

// The unit is stored as the integer value of its enumerator, so renumbering the enumerators would
// change the meaning of radii already stored.
TEST(SkinSmoothing, TheRadiusIsStoredUnderValueAndUnitAndReadBackTheSame) {
    for (const Radius& radius : {Radius::radiusAsFractionOfImageWidth(0.006), Radius::radiusInPixels(4.5)}) {
        nlohmann::ordered_json coder;
        radius.encodeWithCoder(coder);
        EXPECT_EQ(coder.size(), 2u);
        EXPECT_DOUBLE_EQ(coder.at("value").get<double>(), radius.value());
        EXPECT_TRUE(coder.at("unit").is_number_integer());
        EXPECT_EQ(coder.at("unit").get<int>(), static_cast<int>(radius.unit()));
        const auto read = Radius::initWithCoder(coder);
        ASSERT_TRUE(read) << read.error();
        EXPECT_DOUBLE_EQ(read->value(), radius.value());
        EXPECT_EQ(read->unit(), radius.unit());
    }
    // What cannot be a radius is refused with a message, whatever is missing or mistyped.
    const nlohmann::ordered_json bad[] = {nlohmann::ordered_json::object(),
                                          {{"value", 3}},
                                          {{"unit", 1}},
                                          {{"value", "3"}, {"unit", 1}},
                                          {{"value", 3}, {"unit", 1.5}},
                                          {{"value", std::nan("")}, {"unit", 1}},
                                          nlohmann::ordered_json::array()};
    for (const auto& coder : bad) {
        const auto read = Radius::initWithCoder(coder);
        // Stopping here on a successful read keeps the next line from asking for an error that
        // does not exist.
        ASSERT_FALSE(read) << coder.dump();
        EXPECT_FALSE(read.error().empty());
    }
}

TEST(SmoothBlend, PreviewAndEndOfStrokeMixTheSmoothedPictureThroughTheMaskByTheFactor) {
    constexpr int w = 24, h = 16;
    cv::Mat stripes(h, w, CV_8UC4);
    // Even columns are 40 and odd ones 200, so a blur pulls both towards the mean of 120 and the
    // smoothed picture differs clearly from the original.
    for (int x = 0; x < w; ++x) stripes.col(x).setTo(x % 2 ? cv::Scalar(200, 200, 200, 255) : cv::Scalar(40, 40, 40, 255));
    const auto picture = img::Image::make(img::Bitmap(stripes.clone()));
    auto pass = MetalShader::make<SmoothBlend_Metal>(core::Size2D{double(w), double(h)});
    // The pass blends over its own current texture, so the picture has to be drawn into it first.
    // The draws below pass no source texture.
    pass->textureDrawer->drawWithTexture(test::textureOf(picture), pass->currentTexture());
    pass->generateSmoothTexture(picture, SmoothVeriation::smoother);
    ASSERT_TRUE(pass->smoothTexture);
    // From here on `smoothed` is this bitmap and hides the helper function of the same name.
    const img::Bitmap smoothed = test::pixelsOf(pass->smoothTexture);
    cv::Mat left = cv::Mat::zeros(h, w, CV_8UC4);
    // The mask covers columns 0 to 11. Red is 0 both inside and outside it, so coverage has to
    // come from the other channels.
    left.colRange(0, 12).setTo(cv::Scalar(255, 255, 0, 255));
    const auto mask = test::textureOf(img::Image::make(img::Bitmap(left)));
    // Both points lie on odd columns, where the picture is 200. They differ in the mask, not in
    // the original colour.
    const cv::Point in(5, 8), out(17, 8);
    EXPECT_LT(std::abs(int(pixel(smoothed, in.x, in.y)[0]) - 120), 40) << "the stripes blurred towards their mean";

    struct Case {
        const char* what;
        bool ended, erase;
        float factor;
    };
    const Case cases[] = {{"painting: opaque blue over the mask", false, false, 1},
                          {"stroke ended: the smoothed picture", true, false, 1},
                          {"stroke ended at half the factor", true, false, 0.5f},
                          {"erase mode draws the blend too", false, true, 1}};
    // One pass serves all the cases, and each is compared with the original picture. The half
    // factor comes after a full blend, so the draws must not build on each other: otherwise the
    // third case would start from pixels already smoothed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pass->setEraseModeEnabled(c.erase);
        pass->setSmoothFactor(c.factor);
        pass->drawWithTexture(nullptr, mask, c.ended);
        const img::Bitmap drawn = test::pixelsOf(pass->blenedTexture());
        EXPECT_EQ(pixel(drawn, out.x, out.y), pixel(*picture->pixels(), out.x, out.y)) << "outside the mask";
        // While a stroke is being painted and erase mode is off, the covered area shows solid blue
        // as a preview. The smoothed pixels and the factor do not enter into it.
        if (!c.ended && !c.erase) {
            EXPECT_EQ(pixel(drawn, in.x, in.y), (cv::Vec4b{255, 0, 0, 255}));
            continue;
        }
        const cv::Vec4b from = pixel(*picture->pixels(), in.x, in.y), to = pixel(smoothed, in.x, in.y);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel(drawn, in.x, in.y)[k], from[k] + (to[k] - from[k]) * c.factor, 1.01);
    }
    // The two-argument draw is the end of a stroke.
    pass->setEraseModeEnabled(false);
    pass->setSmoothFactor(1);
    pass->drawWithTexture(nullptr, mask);
    EXPECT_EQ(pixel(test::pixelsOf(pass->blenedTexture()), in.x, in.y), pixel(smoothed, in.x, in.y));
}

// log(1 + 0.2 c) / log(1.2) on 0…255 levels.
double lifted(double level) { return 255 * std::log(1 + 0.2 * level / 255) / std::log(1.2); }

// Input 0 is the smoothed picture, 1 the edges and 2 the original. Smoothing needs both a skin
// colour and a black edge map, but the lift applies either way. For skin at degree 0.5, blue goes
// halfway from 120 to 110, which is 115, and is then lifted to about 121.
TEST(FxlaneCombination, SkinAwayFromEdgesMovesTowardsTheSmoothedPictureAndEveryColourIsLifted) {
    struct Case {
        const char* what;
        cv::Vec4b picture, edges;
        bool smoothed;
    };
    const cv::Vec4b skin{120, 150, 200, 255}, grey{128, 128, 128, 255}, black{0, 0, 0, 255}, white{255, 255, 255, 255};
    const cv::Vec4b smooth{110, 140, 180, 255};
    const Case cases[] = {{"skin away from edges", skin, black, true},
                          {"skin on an edge", skin, white, false},
                          {"grey is not skin", grey, black, false}};
    for (const float degree : {0.5f, 0.8f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(degree));
            auto combination = std::make_shared<FxlaneCombinationFilter>();
            combination->setIntensity(degree);
            EXPECT_FLOAT_EQ(combination->uniforms().floatValue("smoothDegree"), degree);
            auto b = filters::PictureSource::make(solid(4, 4, smooth)), e = filters::PictureSource::make(solid(4, 4, c.edges)),
                 o = filters::PictureSource::make(solid(4, 4, c.picture));
            b->addTarget(combination, 0);
            e->addTarget(combination, 1);
            o->addTarget(combination, 2);
            combination->useNextFrameForImageCapture();
            b->processImage();
            e->processImage();
            o->processImage();
            const cv::Vec4b got = pixel(*combination->imageFromCurrentFramebuffer()->pixels(), 1, 1);
            for (int k = 0; k < 3; ++k) {
                // A degree of 0 would keep the original and 1 would take the smoothed picture
                // entirely. Pixels on an edge or not of skin colour go into the lift unchanged,
                // whatever the degree.
                const double from = c.smoothed ? smooth[k] + (c.picture[k] - smooth[k]) * (1 - degree) : c.picture[k];
                EXPECT_NEAR(got[k], lifted(from), 1.01) << "channel " << k;
            }
            EXPECT_EQ(got[3], 255);
        }
    }
}

TEST(FxlaneBeautify, SmoothsNoisySkinKeepsGreyAsItIsAndLiftsBrightnessAndSaturation) {
    // Grey, no edges: lifted by the curve, then 1.1 times as bright; grey stays grey.
    auto beautify = std::make_shared<FxlaneBeautifyFilter>();
    const auto flat = filters::test::through(beautify, beautify, solid(32, 32, {100, 100, 100, 255}));
    ASSERT_TRUE(flat);
    const cv::Vec4b g = pixel(*flat->pixels(), 16, 16);
    // Level 100 is lifted to about 105.6 and then brightened to about 116.2. The saturation step
    // does nothing here, because a grey equals its own luminance.
    EXPECT_NEAR(g[0], std::min(255.0, lifted(100) * 1.1), 1.5);
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
    // A flat blue (not skin): lifted, 1.1 times as bright, then 1.1 times as far from its luminance.
    const cv::Vec4b blue{200, 90, 40, 255};
    const auto coloured = filters::test::through(beautify, beautify, solid(32, 32, blue));
    double rgb[3];
    // The bitmap stores blue first while the luminance weights below are in red, green, blue
    // order, hence the index 2 − k. Brightness is capped at 1 before the luminance is taken.
    for (int k = 0; k < 3; ++k) rgb[k] = std::min(1.0, lifted(blue[2 - k]) / 255 * 1.1);
    // Here the luminance is about 0.40. Blue, at about 0.88, moves away from it to about 0.93, or
    // level 236, while red, at about 0.19, moves down to about 0.17, or level 42.
    const double y = 0.2125 * rgb[0] + 0.7154 * rgb[1] + 0.0721 * rgb[2];
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(pixel(*coloured->pixels(), 16, 16)[2 - k], std::clamp(y + (rgb[k] - y) * 1.1, 0.0, 1.0) * 255, 1.5);

    // Noisy skin: smoother than the same picture combined at no strength.
    cv::Mat noisy(48, 48, CV_8UC4);
    // The fixed seed gives the same noise on each run, so the comparison of spreads at the end is
    // repeatable.
    cv::RNG random(7);
    for (int y = 0; y < noisy.rows; ++y)
        for (int x = 0; x < noisy.cols; ++x) {
            // The upper bound is exclusive, so n runs from −12 to 12. The same n goes into all
            // three channels, which varies the brightness while the colour stays close to the skin
            // tone.
            const int n = random.uniform(-12, 13);
            noisy.at<cv::Vec4b>(y, x) = cv::Vec4b(cv::saturate_cast<std::uint8_t>(120 + n), cv::saturate_cast<std::uint8_t>(150 + n),
                                                  cv::saturate_cast<std::uint8_t>(200 + n), 255);
        }
    const auto picture = img::Image::make(img::Bitmap(noisy));
    // Measures the remaining noise as the standard deviation of the grey levels. The outer 8
    // pixels are left out, so effects at the picture's border do not count.
    const auto spread = [](const img::ImagePtr& result) {
        cv::Mat grey;
        cv::cvtColor(result->pixels()->mat()(cv::Rect(8, 8, 32, 32)), grey, cv::COLOR_BGRA2GRAY);
        cv::Scalar mean, deviation;
        cv::meanStdDev(grey, mean, deviation);
        return deviation[0];
    };
    const auto smoothed = filters::test::through(beautify, beautify, picture);
    auto plain = std::make_shared<FxlaneBeautifyFilter>();
    // At intensity 0 the combination returns the original colours, but the lift, brightness and
    // saturation still apply. The two results then differ only by the smoothing, and their spreads
    // can be compared directly.
    plain->combinationFilter->setIntensity(0);
    const auto unsmoothed = filters::test::through(plain, plain, picture);
    ASSERT_TRUE(smoothed && unsmoothed);
    EXPECT_EQ(smoothed->size(), picture->size());
    // The smoothing has to remove more than a quarter of the spread, so a barely visible effect
    // would fail.
    EXPECT_LT(spread(smoothed), 0.75 * spread(unsmoothed));
}

}  // namespace
}  // namespace pellix
