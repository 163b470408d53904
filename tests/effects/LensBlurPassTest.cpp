// The lens blur: a sharp focus circle, a blurred outside with the transition band between, the
// vignette's darkening, the live preview and the applied result.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <opencv2/imgproc.hpp>

#include "effects/Lensblur_Metal.hpp"
#include "effects/ZVRFxlaneView.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/filters/GaussianBlur.hpp"
#include "tests/effects/EffectsTestSupport.hpp"

namespace pellix {
namespace {

using filters::test::maxDifference;
using filters::test::meanDifference;
using filters::test::pixel;

// At 400 wide, fractions of the width become round pixel numbers: 0.25 is 100 pixels.
constexpr int kWidth = 400, kHeight = 300;

// Noise over a few coloured stripes: every blur shows.
img::ImagePtr texturedPicture() {
    cv::Mat noise(kHeight, kWidth, CV_8UC4);
    // The fixed seed gives the same noise on each call, so pictures made separately can be
    // compared exactly. The upper bound 256 is excluded.
    cv::RNG(7).fill(noise, cv::RNG::UNIFORM, 0, 256);
    for (int x = 0; x < kWidth; x += 50) noise.colRange(x, x + 10).setTo(cv::Scalar(250, 40, 20, 255));
    // Seen as one row per pixel with a single channel, column 3 is the alpha. The reshaped matrix
    // shares the noise's memory, so writing to it makes the picture itself opaque.
    noise.reshape(1, kWidth * kHeight).col(3).setTo(255);
    return img::Image::make(img::Bitmap(noise));
}

// Uses the platform's own blur, which is what lets the tests ask for exact equality outside the
// circle. That this blur is a proper Gaussian is checked separately against OpenCV.
img::Bitmap blurred(const img::Bitmap& picture, double sigma) {
    img::Bitmap out(cv::Mat(picture.height(), picture.width(), CV_8UC4));
    filters::gaussianBlur(picture, out, sigma);
    return out;
}

// A pass openedLensBlur on the picture as the canvas opens it, its chain built without a display.
std::shared_ptr<Lensblur_Metal> openedLensBlur(const img::ImagePtr& picture,
                                       const std::shared_ptr<filters::Input>& display = nullptr) {
    // The picture has to be given before configFilters, which refuses to build the chain without
    // one. Calls on blurFilter and vignetteFilter depend on that chain.
    auto pass = MetalShader::make<Lensblur_Metal>(picture->size());
    pass->setFilterIntensityValue(0);
    pass->generateFilteredTexture(picture);
    pass->configFilters(display);
    return pass;
}

// One setting of the focus. Both radii are fractions of the width, while the point is a fraction
// of the width in x and of the height in y.
struct FocusCase {
    const char* name;
    double circle, sharp;  // fractions of the width
    float slider;
    core::Point2D point;
};

class LensBlurPassFocus : public ::testing::TestWithParam<FocusCase> {};

TEST_P(LensBlurPassFocus, SharpInsideBlurredOutsideAndTheBandBetweenFollowsTheFormula) {
    const FocusCase& c = GetParam();
    const auto picture = texturedPicture();
    auto pass = openedLensBlur(picture);
    pass->setCircleRedius(c.circle, c.sharp);
    pass->updateBlurRedius(c.slider);
    EXPECT_FLOAT_EQ(pass->blurFilter->blurRadiusInPixels(), c.slider * 70);
    pass->updateFilterOnPoint(false, c.point);
    const auto result = pass->getProcessedFxlane();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->size(), picture->size());

    const img::Bitmap& sharp = *picture->pixels();
    const img::Bitmap soft = blurred(sharp, c.slider * 70);
    const img::Bitmap& out = *result->pixels();
    // The radii pass through float because the pass stores them that way. 0.3 as a float gives
    // 120.000005 pixels rather than 120, enough to matter for a pixel near the edge.
    const double r = kWidth * float(c.circle), b = kWidth * float(c.sharp);
    int inside = 0, outside = 0, band = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Distances are taken from pixel centres, hence the 0.5, and in pixels on both axes,
            // which keeps the circle round on a 4:3 picture.
            const double d = std::hypot(x + 0.5 - kWidth * c.point.x, y + 0.5 - kHeight * c.point.y);
            if (std::abs(d - r) < 1e-3 || std::abs(d - b) < 1e-3) continue;  // on an edge either is right
            const cv::Vec4b got = pixel(out, x, y), s = pixel(sharp, x, y), blur = pixel(soft, x, y);
            // The outer radius is tested first and wins if the two are the wrong way round: with
            // 0.1 and 0.2 the radii are 40 and 80 pixels, and a pixel at 60 is expected blurred.
            if (d >= r) {
                ++outside;
                ASSERT_EQ(got, blur) << c.name << " at " << x << ", " << y;
            } else if (d <= b) {
                ++inside;
                ASSERT_EQ(got, s) << c.name << " at " << x << ", " << y;
            } else {
                ++band;
                // The band starts at one fifth blur, not at zero, so there is a small step at the
                // sharp edge. With radii 100 and 60 a pixel at 80 is halfway: 0.2 + 0.8 · 0.5 =
                // 0.6.
                const double t = 0.2 + 0.8 * (d - b) / (r - b);
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(got[k], s[k] + (blur[k] - s[k]) * t, 1.01) << c.name << " at " << x << ", " << y;
            }
        }
    // The counts make sure that the comparisons in the loop really ran. A band exists only if the
    // outer radius is the larger, so it is asked for only then.
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
    if (r > b) { EXPECT_GT(band, 0); }
    (void)result->writePNG(test::outputPath(std::string("effects_lens_blur_") + c.name + ".png"));
}

// The case's name becomes part of the test's name, which allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LensBlurPassFocus,
    ::testing::Values(FocusCase{"centred_with_band", 0.25, 0.15, 0.5f, {0.5, 0.5}},
                      FocusCase{"equal_radii_no_band", 0.2, 0.2, 1.0f, {0.3, 0.6}},
                      FocusCase{"top_left_corner", 0.3, 0.1, 0.25f, {0, 0}},
                      FocusCase{"sharp_radius_beyond_circle", 0.1, 0.2, 0.4f, {0.7, 0.4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LensBlurPass, TheSliderGivesTheRadiusOfAGaussianBlur) {
    const auto picture = texturedPicture();
    auto pass = openedLensBlur(picture);
    pass->setCircleRedius(0, 0);  // nothing stays sharp
    pass->updateBlurRedius(0.2f);
    pass->updateFilterOnPoint(false, {0.5, 0.5});
    const auto result = pass->getProcessedFxlane();
    cv::Mat reference;
    // A size of (0, 0) lets OpenCV choose the kernel from the sigma, 0.2 · 70 = 14. Edges repeat
    // the border pixel. The two blurs need not match exactly, so only the mean difference is
    // limited.
    cv::GaussianBlur(picture->pixels()->mat(), reference, cv::Size(0, 0), 14, 14, cv::BORDER_REPLICATE);
    EXPECT_LT(meanDifference(*result->pixels(), img::Bitmap(reference)), 1.0);

    // The circle still has no size, so the whole picture takes the blurred path; a radius of 0
    // must leave it untouched.
    pass->updateBlurRedius(0);
    pass->updateFilterOnPoint(false, {0.5, 0.5});
    EXPECT_EQ(maxDifference(*pass->getProcessedFxlane()->pixels(), *picture->pixels()), 0)
        << "without blur the whole picture stays as it is";
}

struct VignetteCase {
    const char* name;
    core::Point2D centre;
    // The units differ: start is in pixels, while end is a fraction of the width that is stretched
    // by 1.8 before use.
    double start, end, inner, outer;
    cv::Vec4b colour;  // premultiplied
};

class VignetteFormula : public ::testing::TestWithParam<VignetteCase> {};

TEST_P(VignetteFormula, EveryPixelMovesByTheSmoothstepOfItsDistance) {
    const VignetteCase& c = GetParam();
    constexpr int w = 160, h = 90;
    auto vignette = std::make_shared<JQVignetteFilter>();
    vignette->setVignetteCenter(c.centre);
    vignette->setVignetteStart(c.start);
    vignette->setVignetteEnd(c.end);
    vignette->setInnerBrightness(c.inner);
    vignette->setOuterBrightness(c.outer);
    vignette->setImageSize({w, h});
    // A picture of one colour leaves the distance as the only thing that can make pixels differ.
    const auto result = filters::test::through(vignette, filters::test::solid(w, h, c.colour));
    const img::Bitmap& out = *result->pixels();
    // An end of 0.25 on 160 pixels reaches 160 · 0.25 · 1.8 = 72 pixels from the centre.
    const double e = w * c.end * 1.8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x + 0.5 - w * c.centre.x, y + 0.5 - h * c.centre.y);
            // If the reach does not exceed the start, the ramp's division would be by zero or a
            // negative number, so the change becomes a hard step at the start. With a start of 40
            // and an end of 0.05 the reach is 14.4 and the step lies at 40.
            double t = e > c.start ? std::clamp((d - c.start) / (e - c.start), 0.0, 1.0) : (d >= c.start ? 1 : 0);
            t = t * t * (3 - 2 * t);
            const double alpha = c.colour[3] / 255.0;
            // Brightness counts for 0.8 of its value: −0.4 beyond the reach is a change of −0.32,
            // which takes 128 down to about 46.
            const double change = 0.8 * (c.inner + (c.outer - c.inner) * t);
            const cv::Vec4b got = pixel(out, x, y);
            for (int k = 0; k < 3; ++k) {
                // The colours are premultiplied, so the change is scaled by alpha and no channel
                // may exceed alpha. At an alpha of 128 an outer brightness of 0.5 adds about 51
                // levels, not 102.
                const double expected = std::clamp(c.colour[k] / 255.0 + change * alpha, 0.0, alpha) * 255;
                ASSERT_NEAR(got[k], expected, 1.01) << c.name << " at " << x << ", " << y;
            }
            ASSERT_EQ(got[3], c.colour[3]);
        }
}

// In the case of the step within eight pixels the centre is at x = 84, y = 45. Row 25 is 19.5 away
// from it, so the radius of 19.6 reaches just under 2 pixels to each side and covers pixels 82 to
// 85 only. Judging the eight pixels by their ends would miss them.
INSTANTIATE_TEST_SUITE_P(
    Cases, VignetteFormula,
    ::testing::Values(VignetteCase{"darkens_outside", {0.5, 0.5}, 0, 0.25, 0, -0.4, {128, 128, 128, 255}},
                      VignetteCase{"brightens_inside_off_centre", {0.2, 0.7}, 10, 0.2, 0.3, -0.2, {60, 90, 120, 255}},
                      VignetteCase{"translucent_keeps_within_alpha", {0.5, 0.5}, 0, 0.1, 0, 0.5, {40, 50, 60, 128}},
                      VignetteCase{"start_beyond_end_is_a_step", {0.5, 0.5}, 40, 0.05, 0, -0.3, {200, 200, 200, 255}},
                      // The step runs through eight pixels across the centre (x 80 to 87): in rows 25 and
                      // 64 their ends lie beyond it and their middle within.
                      VignetteCase{"step_within_eight_across_the_centre", {0.525, 0.5}, 19.6, 0.05, 0, -0.3, {128, 128, 128, 255}},
                      // Nearly every pixel beyond the reach, where the change is the table's last entry.
                      VignetteCase{"beyond_the_reach", {0, 0}, 0, 0.02, 0.1, -0.3, {120, 130, 140, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs of opaque pixels are shifted eight at a time, the rest pixel by pixel: a row whose first
// pixel is not quite opaque goes the second way from there on, and its opaque pixels must come out
// as the same pixels do in a fully opaque row.
TEST(VignetteRows, OpaqueRunsAreShiftedAsPixelByPixel) {
    struct Case {
        const char* name;
        core::Point2D centre;
        double end, outer;
    };
    const Case cases[] = {
        {"the lens blur's gentle ramp", {0.45, 0.4}, 0.2, -0.25},
        {"a steep ramp, several levels in eight pixels", {0.5, 0.5}, 0.02, -0.5},
        {"a ramp of a level every few pixels", {0.3, 0.6}, 0.1, -0.15},
        {"the centre off the picture", {-0.2, 1.3}, 0.3, -0.4},
    };
    // 397 is 49 · 8 + 5, so each row also ends in a rest that does not fill a group of eight.
    constexpr int w = 397, h = 64;
    const img::ImagePtr opaque = texturedPicture();
    // The clone gives the cut-out its own memory, so neither version touches the source picture.
    cv::Mat rows = opaque->pixels()->mat()(cv::Rect(0, 0, w, h)).clone();
    cv::Mat broken = rows.clone();
    // An alpha of 254 in the first pixel is enough to end the opaque run, and colours of 100 stay
    // valid for it.
    for (int y = 0; y < h; ++y) broken.at<cv::Vec4b>(y, 0) = {100, 100, 100, 254};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs a fresh vignette on a copy, so that both versions get the same settings and nothing
        // carries over from one to the other.
        const auto shifted = [&](const cv::Mat& picture) {
            auto vignette = std::make_shared<JQVignetteFilter>();
            vignette->setVignetteCenter(c.centre);
            vignette->setVignetteStart(0);
            vignette->setVignetteEnd(c.end);
            vignette->setOuterBrightness(c.outer);
            vignette->setImageSize({double(w), double(h)});
            return filters::test::through(vignette, img::Image::make(img::Bitmap(picture.clone())));
        };
        const img::ImagePtr wide = shifted(rows), plain = shifted(broken);
        // The first group of four holds the translucent pixel, which moves its own way.
        const cv::Rect compared(4, 0, w - 4, h);
        EXPECT_EQ(maxDifference(img::Bitmap(wide->pixels()->mat()(compared).clone()),
                                img::Bitmap(plain->pixels()->mat()(compared).clone())),
                  0);
        // A vignette that did nothing would make the two versions equal too.
        EXPECT_GT(maxDifference(*wide->pixels(), img::Bitmap(rows)), 0) << "the vignette changed the picture";
    }
}

// A vignette run again after a change gives what a new one with the changed settings gives.
TEST(VignetteRows, ASettingChangedBetweenFramesTakesEffect) {
    // A setting and the one call that changes it; the rest of the configuration stays as it was.
    struct Case {
        const char* name;
        std::function<void(JQVignetteFilter&)> change;
    };
    const Case cases[] = {
        {"the centre", [](JQVignetteFilter& v) { v.setVignetteCenter({0.7, 0.2}); }},
        {"the start", [](JQVignetteFilter& v) { v.setVignetteStart(30); }},
        {"the end", [](JQVignetteFilter& v) { v.setVignetteEnd(0.1); }},
        {"the inner brightness", [](JQVignetteFilter& v) { v.setInnerBrightness(0.2); }},
        {"the outer brightness", [](JQVignetteFilter& v) { v.setOuterBrightness(-0.1); }},
        {"the picture's size", [](JQVignetteFilter& v) { v.setImageSize({600, 300}); }},
    };
    const img::ImagePtr picture = texturedPicture();
    // The reused and the fresh vignette start from the same settings, so whatever differs in the
    // end comes from the first frame.
    const auto configured = [&] {
        auto vignette = std::make_shared<JQVignetteFilter>();
        vignette->setVignetteCenter({0.45, 0.4});
        vignette->setVignetteStart(0);
        vignette->setVignetteEnd(0.2);
        vignette->setOuterBrightness(-0.4);
        vignette->setImageSize({double(kWidth), double(kHeight)});
        return vignette;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reused = configured();
        // The first run comes before the change on purpose: anything the vignette keeps between
        // frames is then filled with the old settings and would show up as a difference.
        const img::ImagePtr before = filters::test::through(reused, picture);
        c.change(*reused);
        auto fresh = configured();
        c.change(*fresh);
        const img::ImagePtr expected = filters::test::through(fresh, picture);
        EXPECT_EQ(maxDifference(*filters::test::through(reused, picture)->pixels(), *expected->pixels()), 0);
        // If old and new settings gave the same picture, stale values would go unnoticed.
        EXPECT_GT(maxDifference(*before->pixels(), *expected->pixels()), 0) << "the change shows";
    }
}

TEST(LensBlurPass, TheBrightnessSliderDarkensTheFarOutsideByUpToFourTenths) {
    const auto picture = filters::test::solid(kWidth, kHeight, {180, 180, 180, 255});
    auto pass = openedLensBlur(picture);
    // The vignette then reaches 400 · 0.1 · 1.8 = 72 pixels, while a corner is 250 away from the
    // centre.
    pass->setCircleRedius(0.1, 0.05);
    pass->updateFilterOnPoint(false, {0.5, 0.5});
    pass->setOuterBrightness(1);
    EXPECT_FLOAT_EQ(pass->vignetteFilter->outerBrightness(), -0.5f);
    auto result = pass->getProcessedFxlane();
    // −0.5 · 0.8 · 255 = −102 levels.
    EXPECT_NEAR(pixel(*result->pixels(), 0, 0)[0], 180 - 102, 1) << "a corner lies beyond 1.8 circle radii";
    EXPECT_EQ(pixel(*result->pixels(), kWidth / 2, kHeight / 2)[0], 180) << "the centre is not darkened";
    pass->setOuterBrightness(0);
    EXPECT_EQ(maxDifference(*pass->getProcessedFxlane()->pixels(), *picture->pixels()), 0);
}

TEST(LensBlurPass, AppliesTheFullResultAtFullStrengthWhateverTheIntensity) {
    const auto picture = texturedPicture();
    auto pass = openedLensBlur(picture);
    const auto source = test::textureOf(picture);
    // Drawn before processFxlane has been called, so the canvas must show the source alone.
    pass->drawWithTexture(source, nullptr);
    EXPECT_EQ(maxDifference(test::pixelsOf(pass->blenedTexture()), *picture->pixels()), 0)
        << "on opening the canvas shows the picture unchanged";
    // The setter's value is ignored and the strength stays 1; a lower one would mix the sharp
    // source back into the blur.
    pass->setFilterIntensityValue(0.2f);
    EXPECT_EQ(pass->filterIntensityValue(), 1);
    pass->updateBlurRedius(0.3f);
    pass->setOuterBrightness(0.5f);
    pass->updateFilterOnPoint(false, {0.4, 0.5});
    // The settings reach the canvas only once the result has been baked here; the draw after it
    // then matches the full result exactly.
    pass->processFxlane();
    pass->drawWithTexture(source, nullptr);
    const img::Bitmap applied = test::pixelsOf(pass->blenedTexture());
    EXPECT_EQ(maxDifference(applied, *pass->getProcessedFxlane()->pixels()), 0);
    EXPECT_GT(meanDifference(applied, *picture->pixels()), 10);
}

TEST(LensBlurPass, TheLiveViewWorksOnAPreviewOfTheDisplaysSizeAndTheAppliedResultAtFullSize) {
    const auto picture = texturedPicture();
    // The display has the picture's 4:3 shape, so the preview can fill it without distortion.
    auto display = std::make_shared<ZVRFxlaneView>(core::Rect2D{{0, 0}, {80, 60}});
    auto pass = openedLensBlur(picture, display);
    pass->updateBlurRedius(0.5f);
    pass->setOuterBrightness(0.5f);
    pass->setCircleRedius(0.2, 0.1);
    pass->updateFilterOnPoint(true, {0.5, 0.5});
    // The last filter's framebuffer is read directly here. The layer's contents are checked
    // separately after the run loop, because they arrive through it.
    const auto live = pass->vignetteFilter->framebufferForOutput();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->size(), display->sizeInPixels()) << "a preview just large enough for the display";
    core::RunLoop::runUntilIdle();
    const auto shown = display->layer().contents();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->size(), display->sizeInPixels());

    // The preview looks like the full result made small.
    const auto full = pass->getProcessedFxlane();
    ASSERT_EQ(full->size(), picture->size());
    cv::Mat small;
    cv::resize(full->pixels()->mat(), small, live->pixels().mat().size(), 0, 0, cv::INTER_AREA);
    // The preview is reduced before it is blurred, the full result afterwards. On noise the two
    // can't match exactly, so a mean difference below 6 is enough.
    EXPECT_LT(meanDifference(live->pixels(), img::Bitmap(small)), 6);
}

TEST(LensBlurPass, WithoutAPictureTheChainIsNotBuiltAndNothingIsApplied) {
    // The pass knows a size but never receives a picture.
    auto pass = MetalShader::make<Lensblur_Metal>(core::Size2D{8, 8});
    core::ConsoleCapture console;
    pass->configFilters(nullptr);
    EXPECT_TRUE(console.contains("configFilters needs the picture first"));
    EXPECT_EQ(pass->filterGroup, nullptr);
    // With no chain built, these setters have no filters to pass their values to and must still
    // return normally.
    pass->updateBlurRedius(1);
    pass->setOuterBrightness(1);
    pass->setCircleRedius(0.5, 0.25);
    pass->updateFilterOnPoint(true, {0.5, 0.5});
    EXPECT_EQ(pass->CircleRadius, 0.5f) << "the radii are stored all the same";
    EXPECT_EQ(pass->getProcessedFxlane(), nullptr);
    // Baking without a result leaves the filtered texture null and reports it on the console.
    pass->processFxlane();
    EXPECT_EQ(pass->filteredTexture(), nullptr);
    EXPECT_TRUE(console.contains("nothing to apply"));
}

TEST(LensBlurPass, NumbersThatAreNoNumbersAndAZeroCircleKeepTheChainSound) {
    const auto picture = texturedPicture();
    auto pass = openedLensBlur(picture);
    pass->updateBlurRedius(0.5f);
    pass->setCircleRedius(0.2, 0.1);
    pass->updateFilterOnPoint(false, {0.25, 0.5});
    // A copy of the pixels, not a reference, so that later runs of the chain can't alter what is
    // compared.
    const img::Bitmap before = *pass->getProcessedFxlane()->pixels();

    // Each setter gets a value that is no number and must keep its last good one, so the chain
    // still gives the same picture as before.
    pass->setCircleRedius(std::nan(""), std::nan(""));
    pass->updateFilterOnPoint(false, {std::nan(""), 0.5});
    pass->setOuterBrightness(std::nanf(""));
    pass->updateBlurRedius(std::nanf(""));
    EXPECT_EQ(pass->CircleRadius, 0.2f);
    EXPECT_EQ(pass->blurFilter->excludeCirclePoint(), (core::Point2D{0.25, 0.5}));
    EXPECT_EQ(maxDifference(*pass->getProcessedFxlane()->pixels(), before), 0);

    // A circle of no size leaves nothing sharp: the whole picture is blurred.
    pass->setCircleRedius(0, 0);
    pass->updateFilterOnPoint(false, {0.5, 0.5});
    // The 35 is the 0.5 · 70 set at the start, which also shows that the later slider value
    // without a number did not replace it.
    EXPECT_EQ(maxDifference(*pass->getProcessedFxlane()->pixels(), blurred(*picture->pixels(), 35)), 0);
}

TEST(LensBlurPass, TheRealPortraitKeepsItsFaceSharp) {
    const auto& picture = test::portraitImage();
    auto pass = openedLensBlur(picture);
    // On the 512-pixel portrait the circle is about 113 pixels in radius and stays sharp up to
    // about 77.
    pass->setCircleRedius(0.22, 0.15);
    pass->updateBlurRedius(0.6f);
    pass->setOuterBrightness(0.6f);
    pass->updateFilterOnPoint(false, {0.45, 0.3});
    const auto result = pass->getProcessedFxlane();
    ASSERT_NE(result, nullptr);
    (void)result->writePNG(test::outputPath("effects_lens_blur_portrait.png"));
    const img::Bitmap& out = *result->pixels();
    const img::Bitmap& original = test::portraitBitmap();
    const int cx = static_cast<int>(out.width() * 0.45), cy = static_cast<int>(out.height() * 0.3);
    // The centre pixel must be exactly the original: neither the blur nor the darkening may reach
    // it.
    EXPECT_EQ(pixel(out, cx, cy), pixel(original, cx, cy));
    // The pixel near the bottom left corner is over 400 pixels from the centre, beyond both the
    // circle and the vignette's reach of about 203, so blur and darkening both act on it.
    EXPECT_NE(pixel(out, 2, out.height() - 3), pixel(original, 2, out.height() - 3));
}

}  // namespace
}  // namespace pellix
