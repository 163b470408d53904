// The colour adjustments: neutral values give the picture back, known values give known colours,
// and a chain of them runs in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/filters/Adjustments.hpp"
#include "platform/filters/SharpenFilter.hpp"
#include "platform/filters/ToneCurveFilter.hpp"
#include "tests/platform/filters/FilterTestSupport.hpp"

namespace pellix::filters {
namespace {

using test::pixel;
using test::solid;

// Runs the colour filters on the portrait and on small made-up pictures and compares the result
// with the untouched input, with hand-worked values or with a formula written out in the test.
// Cases hold a function that makes the filter, so each starts from a fresh one with only its own
// parameters set. For a chain, addTarget links the steps, and test::through gets the last filter,
// the first one and the picture. The test of repeated chains also depends on the order of its
// runs, because a run may reuse a table kept from the one before.
struct NeutralCase {
    const char* name;
    std::function<FilterPtr()> make;
};

TEST(ColourFilters, NeutralValuesGiveThePortraitBack) {
    const NeutralCase cases[] = {
        {"brightness 0", [] { auto f = std::make_shared<BrightnessFilter>(); f->setBrightness(0); return f; }},
        {"saturation 1", [] { auto f = std::make_shared<SaturationFilter>(); f->setSaturation(1); return f; }},
        {"contrast 1", [] { auto f = std::make_shared<ContrastFilter>(); f->setContrast(1); return f; }},
        {"hue 0", [] { auto f = std::make_shared<HueFilter>(); f->setHue(0); return f; }},
        {"hue 360", [] { auto f = std::make_shared<HueFilter>(); f->setHue(360); return f; }},
        {"warmth 5000", [] { auto f = std::make_shared<WhiteBalanceFilter>(); f->setTemperature(5000); return f; }},
        {"rgb 1", [] { auto f = std::make_shared<RGBFilter>(); f->setRed(1); f->setGreen(1); f->setBlue(1); return f; }},
        {"exposure 0", [] { auto f = std::make_shared<ExposureFilter>(); f->setExposure(0); return f; }},
        {"sharpen 0", [] { auto f = std::make_shared<SharpenFilter>(); f->setSharpness(0); return f; }},
        {"straight tone curve",
         [] {
             // All three points lie on the diagonal, so the curve drawn through them has to be the
             // straight line although it has a point in the middle.
             auto f = std::make_shared<ToneCurveFilter>();
             f->setRgbCompositeControlPoints({{0, 0}, {0.25, 0.25}, {1, 1}});
             return f;
         }},
    };
    const auto& portrait = pellix::test::portraitImage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = test::through(c.make(), portrait);
        ASSERT_NE(result, nullptr);
        // One level is left for rounding on the way through the filter's arithmetic.
        EXPECT_LE(test::maxDifference(*result->pixels(), pellix::test::portraitBitmap()), 1);
    }
}

// A one-colour input and its hand-worked result. Brightness adds a share of 255: 128 + 0.2 × 255 =
// 179. Contrast stretches around the middle: (64 − 127.5) × 2 + 127.5 = 0.5, and 191 becomes
// 254.5. Both are met within the one level the test allows.
struct KnownCase {
    const char* name;
    std::function<FilterPtr()> make;
    cv::Vec4b in, expected;  // BGRA
};

TEST(ColourFilters, KnownValuesGiveKnownColours) {
    // Exposure +1 doubles: 100 becomes 200. The gains give 50 × 2 for blue and 200 × 0.5 for red,
    // while green, never set, keeps its 100. In the translucent case the colours are already
    // multiplied by alpha, so brightness 0.5 adds half of 128, not half of 255: 0, 32 and 64
    // become 64, 96 and 128, the last just reaching the alpha.
    const KnownCase cases[] = {
        {"brightness +0.2", [] { auto f = std::make_shared<BrightnessFilter>(); f->setBrightness(0.2f); return f; },
         {128, 128, 128, 255}, {179, 179, 179, 255}},
        {"brightness clamps", [] { auto f = std::make_shared<BrightnessFilter>(); f->setBrightness(0.5f); return f; },
         {10, 200, 250, 255}, {138, 255, 255, 255}},
        {"saturation 0 leaves the luminance",
         [] { auto f = std::make_shared<SaturationFilter>(); f->setSaturation(0); return f; },
         {0, 0, 255, 255}, {54, 54, 54, 255}},
        {"contrast 2", [] { auto f = std::make_shared<ContrastFilter>(); f->setContrast(2); return f; },
         {64, 128, 191, 255}, {1, 128, 254, 255}},
        {"rgb gains", [] { auto f = std::make_shared<RGBFilter>(); f->setRed(0.5f); f->setBlue(2); return f; },
         {50, 100, 200, 255}, {100, 100, 100, 255}},
        {"exposure +1", [] { auto f = std::make_shared<ExposureFilter>(); f->setExposure(1); return f; },
         {32, 64, 100, 255}, {64, 128, 200, 255}},
        {"a half-transparent pixel keeps its alpha",
         [] { auto f = std::make_shared<BrightnessFilter>(); f->setBrightness(0.5f); return f; },
         {0, 32, 64, 128}, {64, 96, 128, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = test::through(c.make(), solid(4, 3, c.in));
        ASSERT_NE(result, nullptr);
        const cv::Vec4b got = pixel(*result->pixels(), 2, 1);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got[ch], c.expected[ch], 1) << "channel " << ch;
    }
}

TEST(ColourFilters, HueTurnsKeepLuminanceAndAddUp) {
    const cv::Vec4b skin{120, 150, 210, 255};
    auto half = std::make_shared<HueFilter>();
    half->setHue(180);
    const cv::Vec4b turned = pixel(*test::through(half, solid(2, 2, skin))->pixels(), 0, 0);
    // Pixels are BGRA, so the red weight 0.299 goes with index 2 and the blue weight 0.114 with
    // index 0. The skin colour comes to about 164.5.
    const auto luma = [](cv::Vec4b p) { return 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0]; };
    EXPECT_NEAR(luma(turned), luma(skin), 1.5);
    EXPECT_GT(turned[0], turned[2]) << "a warm colour turned half way round becomes a cool one";

    auto forth = std::make_shared<HueFilter>(), back = std::make_shared<HueFilter>();
    forth->setHue(70);
    back->setHue(-70);
    // Turning forth and back in one chain gives the colour again only if the first turn clips no
    // channel, since a clipped value cannot be turned back.
    forth->addTarget(back);
    const cv::Vec4b round = pixel(*test::through(back, forth, solid(2, 2, skin))->pixels(), 1, 1);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(round[ch], skin[ch], 1);
}

TEST(ColourFilters, WarmthWarmsAboveNeutralAndCoolsBelow) {
    const cv::Vec4b grey{128, 128, 128, 255};
    auto warmth = std::make_shared<WhiteBalanceFilter>();
    warmth->setTemperature(7000);
    const cv::Vec4b warm = pixel(*test::through(warmth, solid(2, 2, grey))->pixels(), 0, 0);
    EXPECT_GT(warm[2], warm[0]);
    // The same filter is used again, so the second run also shows that a new temperature takes
    // effect after a picture has gone through.
    warmth->setTemperature(3000);
    const cv::Vec4b cool = pixel(*test::through(warmth, solid(2, 2, grey))->pixels(), 0, 0);
    EXPECT_GT(cool[0], cool[2]);
    // 7000 and 3000 are equally far from the neutral 5000, which makes the two colour shifts
    // comparable.
    EXPECT_GT(cool[0] - cool[2], warm[2] - warm[0]) << "the cool end acts harder than the warm end";
}

TEST(ColourFilters, AChainRunsInItsOrder) {
    // Brightness then contrast is not contrast then brightness.
    const auto run = [](bool brightnessFirst) {
        auto brightness = std::make_shared<BrightnessFilter>();
        auto contrast = std::make_shared<ContrastFilter>();
        brightness->setBrightness(0.3f);
        contrast->setContrast(1.5f);
        FilterPtr first = brightness, second = contrast;
        // Both pointers have the base type FilterPtr, so they can trade places although the
        // filters are of different classes.
        if (!brightnessFirst) std::swap(first, second);
        first->addTarget(second);
        return pixel(*test::through(second, first, solid(2, 2, {100, 100, 100, 255}))->pixels(), 0, 0)[0];
    };
    // Brightness first gives about 201, contrast first about 163. The gap arises because a later
    // contrast of 1.5 also stretches the added 0.3 to 0.45, and 0.15 × 255 is about 38 levels.
    EXPECT_NEAR(run(true), (((100 / 255.0 + 0.3) - 0.5) * 1.5 + 0.5) * 255, 1);
    EXPECT_NEAR(run(false), (((100 / 255.0 - 0.5) * 1.5 + 0.5) + 0.3) * 255, 1);
}

// A chain of adjustments made anew with the given steps, each a filter with its parameters set.
using StepMaker = std::function<FilterPtr()>;

// Makes every filter anew on each call, so nothing kept inside a filter can carry over from one
// run to the next; what does carry over is shared between filters. Needs at least one step, as
// front() and back() of an empty vector are undefined. The vector keeps the whole chain alive
// until the picture is through.
img::ImagePtr throughSteps(const std::vector<StepMaker>& steps, const img::ImagePtr& picture) {
    std::vector<FilterPtr> chain;
    for (const auto& make : steps) chain.push_back(make());
    // Written as i + 1 < size because size() − 1 would wrap round to a huge number for an empty
    // list.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->addTarget(chain[i + 1]);
    return test::through(chain.back(), chain.front(), picture);
}

// Returns a maker, not a filter: the value is captured by copy, so the maker can sit in a case
// table and be called for several runs, giving a new filter each time. The three functions below
// work the same way.
StepMaker saturation(float value) {
    return [value] {
        auto f = std::make_shared<SaturationFilter>();
        f->setSaturation(value);
        return FilterPtr(f);
    };
}
StepMaker hue(float degrees) {
    return [degrees] {
        auto f = std::make_shared<HueFilter>();
        f->setHue(degrees);
        return FilterPtr(f);
    };
}
StepMaker warmth(float kelvin) {
    return [kelvin] {
        auto f = std::make_shared<WhiteBalanceFilter>();
        f->setTemperature(kelvin);
        return FilterPtr(f);
    };
}
StepMaker brightness(float value) {
    return [value] {
        auto f = std::make_shared<BrightnessFilter>();
        f->setBrightness(value);
        return FilterPtr(f);
    };
}

// Two chains that differ in one respect: a value, the order, the number of steps or the kind of
// filter. The last kind matters because hue 1.3 and saturation 1.3 carry the same number, so
// telling chains apart by their numbers alone would mix them up.
struct RerunCase {
    const char* name;
    std::vector<StepMaker> first, second;
};

TEST(ColourFilters, AChainRunAfterAnotherShowsItsOwnParameters) {
    // Whole pictures of colour-mixing steps go through a table sampled from the steps, kept while
    // the same steps come again: a chain that differs in any step must not get the last one's table.
    const RerunCase cases[] = {
        {"saturation changed", {saturation(1.3f)}, {saturation(1.2f)}},
        {"hue changed", {saturation(1.3f), hue(20)}, {saturation(1.3f), hue(25)}},
        {"warmth changed", {saturation(1.3f), warmth(6000)}, {saturation(1.3f), warmth(6500)}},
        {"brightness before changed", {brightness(0.1f), saturation(1.3f)}, {brightness(0.2f), saturation(1.3f)}},
        {"steps swapped", {saturation(1.5f), hue(40)}, {hue(40), saturation(1.5f)}},
        {"a step more", {saturation(1.3f)}, {saturation(1.3f), hue(30)}},
        {"hue turned as far as the saturation", {hue(1.3f)}, {saturation(1.3f)}},
    };
    const img::ImagePtr picture = pellix::test::portraitImage();
    // Run at the start of each case to displace whatever table the case before has left, so that
    // the reference is not drawn from an older table of the same steps.
    const std::vector<StepMaker> unrelated{saturation(0.4f), hue(-90)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)throughSteps(unrelated, picture);
        // The reference: the second chain straight after the unrelated one.
        const img::ImagePtr alone = throughSteps(c.second, picture);
        const img::ImagePtr first = throughSteps(c.first, picture);
        // This run would show the first chain's colours if its table were wrongly taken for this
        // one's.
        const img::ImagePtr afterFirst = throughSteps(c.second, picture);
        // The same steps twice in a row: here the kept table may be used, and it has to give the
        // same bytes as a newly sampled one.
        const img::ImagePtr again = throughSteps(c.second, picture);
        ASSERT_TRUE(alone && first && afterFirst && again);
        // Checks the case itself: if both chains gave the same picture, the two equalities below
        // would hold even with the wrong table.
        EXPECT_GT(test::maxDifference(*first->pixels(), *alone->pixels()), 0) << "the case shows no change";
        EXPECT_EQ(test::maxDifference(*afterFirst->pixels(), *alone->pixels()), 0);
        EXPECT_EQ(test::maxDifference(*again->pixels(), *alone->pixels()), 0);
    }
}

TEST(ColourFilters, ParametersThatAreNotNumbersAreIgnoredAndOthersKeptInRange) {
    BrightnessFilter brightness;
    brightness.setBrightness(0.25f);
    // NaN compares false with every limit, so a range check alone does not reliably stop it; the
    // value set before has to stay.
    brightness.setBrightness(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(brightness.brightness(), 0.25f);
    brightness.setBrightness(7);
    EXPECT_EQ(brightness.brightness(), 1);
    ContrastFilter contrast;
    // Infinity is not treated like NaN: it has an order, so it is moved to the nearer end of the
    // range, here 0.
    contrast.setContrast(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(contrast.contrast(), 0);
    SharpenFilter sharpen;
    sharpen.setSharpness(std::numeric_limits<float>::quiet_NaN());
    // Nothing was set before the NaN, so this is the filter's starting value.
    EXPECT_EQ(sharpen.sharpness(), 0);
}

TEST(ColourFilters, SharpeningRaisesEdgesAndKeepsFlatAreas) {
    cv::Mat edge(4, 8, CV_8UC4, cv::Scalar(60, 60, 60, 255));
    // colRange leaves out its end: columns 0 to 3 hold 60 and columns 4 to 7 hold 180, with the
    // step between x = 3 and x = 4.
    edge.colRange(4, 8).setTo(cv::Scalar(180, 180, 180, 255));
    auto sharpen = std::make_shared<SharpenFilter>();
    sharpen->setSharpness(1);
    const auto result = test::through(sharpen, img::Image::make(img::Bitmap(edge)));
    const img::Bitmap& out = *result->pixels();
    // Away from the step the neighbours cancel out: 60 × 5 − 60 × 4 = 60. At the step the sums are
    // −60 and 300, which are cut to 0 and 255. Pixel (7, 2) lies on the right border, where the
    // missing neighbour has to count as 180 for the area to stay flat.
    EXPECT_EQ(pixel(out, 1, 1)[0], 60);
    EXPECT_EQ(pixel(out, 3, 1)[0], 0);    // 60 × 5 − (60 × 3 + 180)
    EXPECT_EQ(pixel(out, 4, 1)[0], 255);  // 180 × 5 − (180 × 3 + 60)
    EXPECT_EQ(pixel(out, 7, 2)[0], 180);
}

TEST(ColourFilters, SharpeningKeepsTranslucentColoursWithinTheirAlpha) {
    // Wide enough for the four-pixel steps as well as the edges; stripes of alpha 100 and 255.
    cv::Mat stripes(3, 13, CV_8UC4);
    for (int x = 0; x < 13; ++x)
        stripes.col(x).setTo(x % 2 ? cv::Scalar(100, 100, 100, 100) : cv::Scalar(10, 40, 250, 255));
    auto sharpen = std::make_shared<SharpenFilter>();
    sharpen->setSharpness(2);
    const img::Bitmap& out = *test::through(sharpen, img::Image::make(img::Bitmap(stripes)))->pixels();
    for (int x = 0; x < 13; ++x) {
        const cv::Vec4b p = pixel(out, x, 1);
        EXPECT_EQ(p[3], x % 2 ? 100 : 255) << x;
        // The limit is the pixel's own alpha, not 255. Blue in an inner odd column comes to 100 +
        // 2 × (4 × 100 − (10 + 10 + 100 + 100)) = 460, which has to end at 100; a colour above its
        // alpha is not valid when colours are multiplied by it.
        for (int ch = 0; ch < 3; ++ch) EXPECT_LE(p[ch], p[3]) << x << " " << ch;
    }
}

TEST(ColourFilters, SharpeningGivesEveryPixelItsFormula) {
    // Rows are sharpened several pixels at a time where the processor allows: every pixel of a
    // part of the portrait, an odd width with a band of translucent rows and a translucent column,
    // must be what the formula gives it, edges repeating their pixels outwards.
    cv::Mat part = pellix::test::portraitBitmap().mat()(cv::Rect(101, 180, 141, 24)).clone();
    for (int y = 0; y < part.rows; ++y)
        for (int x = 0; x < part.cols; ++x) {
            // The conditional applies to the whole "or": rows 9 to 12 and column 70 get an alpha
            // from 90 to 189 that changes with x, all other pixels 255.
            const int alpha = (y >= 9 && y < 13) || x == 70 ? 90 + x % 100 : 255;
            auto& p = part.at<cv::Vec4b>(y, x);
            // Colours are scaled by alpha so that none exceeds it: 200 at alpha 90 becomes 70.
            // Alpha itself is written afterwards.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * alpha / 255);
            p[3] = static_cast<std::uint8_t>(alpha);
        }
    for (const float sharpness : {-2.5f, 0.3f, 1.0f, 4.0f}) {
        SCOPED_TRACE(sharpness);
        auto sharpen = std::make_shared<SharpenFilter>();
        sharpen->setSharpness(sharpness);
        const img::Bitmap& out = *test::through(sharpen, img::Image::make(img::Bitmap(part)))->pixels();
        // The sharpness as a whole number of 256ths: 0.3 becomes 77 and −2.5 becomes −640. The
        // comparison below is exact, so this rounding has to agree with the filter's.
        const int k = static_cast<int>(std::lround(sharpness * 256));
        // Coordinates outside the picture are moved to the nearest pixel inside, so x = −1 reads
        // column 0.
        const auto at = [&](int x, int y) {
            return part.at<cv::Vec4b>(std::clamp(y, 0, part.rows - 1), std::clamp(x, 0, part.cols - 1));
        };
        for (int y = 0; y < part.rows; ++y)
            for (int x = 0; x < part.cols; ++x) {
                const cv::Vec4b c = at(x, y), got = pixel(out, x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    const int edges = at(x - 1, y)[ch] + at(x + 1, y)[ch] + at(x, y - 1)[ch] + at(x, y + 1)[ch];
                    // Adding 128 before the shift rounds to the nearest level. With c = 100, edges
                    // = 398 and k = 77 this is (25600 + 154 + 128) >> 8 = 101. The sum can be
                    // negative, so it stays a signed int until the clamp.
                    const int v = (c[ch] * 256 + k * (4 * c[ch] - edges) + 128) >> 8;
                    ASSERT_EQ(got[ch], std::clamp(v, 0, int(c[3]))) << "at " << x << ", " << y << ", channel " << ch;
                }
                ASSERT_EQ(got[3], c[3]) << "at " << x << ", " << y;
            }
    }
}

TEST(ToneCurve, PassesThroughItsPointsAndHoldsFlatOutsideThem) {
    // The points are given out of order on purpose; the curve has to put them in order of x
    // itself.
    const ToneCurve curve({{0.8, 0.9}, {0.2, 0.1}, {0.5, 0.55}});
    EXPECT_NEAR(curve(0.2f), 0.1f, 0.005f);
    EXPECT_NEAR(curve(0.5f), 0.55f, 0.005f);
    EXPECT_NEAR(curve(0.8f), 0.9f, 0.005f);
    // Left of the first point, at 0.2, and right of the last, at 0.8, the curve keeps the value of
    // that point instead of running on.
    EXPECT_NEAR(curve(0.0f), 0.1f, 0.005f);
    EXPECT_NEAR(curve(1.0f), 0.9f, 0.005f);
    // Rising points must give a curve that never dips between them; the 1e-4 only allows for float
    // rounding.
    for (int i = 1; i < 256; ++i) EXPECT_GE(curve.samples()[i], curve.samples()[i - 1] - 1e-4f) << i;
    EXPECT_TRUE(ToneCurve({{0, 0}, {1, 1}}).isIdentity());
    EXPECT_TRUE(ToneCurve({{std::nan(""), 0.3}}).isIdentity()) << "no usable point: the straight line";
}

TEST(ToneCurve, TheCompositeCurveFollowsEachChannelsCurve) {
    auto curves = std::make_shared<ToneCurveFilter>();
    curves->setRedControlPoints({{0, 0.5}, {1, 1}});
    curves->setRgbCompositeControlPoints({{0, 0}, {0.5, 0.25}, {1, 0.5}});
    // Black shows which curve comes first: the composite curve first would leave red at 0 and then
    // lift it to 0.5, about 128, instead of 64. Green has no curve of its own and stays at 0.
    const cv::Vec4b out = pixel(*test::through(curves, solid(2, 2, {0, 0, 0, 255}))->pixels(), 0, 0);
    EXPECT_NEAR(out[2], 64, 1);  // red: 0 → 0.5 → 0.25
    EXPECT_NEAR(out[1], 0, 1);
}

}  // namespace
}  // namespace pellix::filters
