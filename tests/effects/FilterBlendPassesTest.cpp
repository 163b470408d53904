// The filter blend passes on the real portrait: the blend is the linear mix, the lookup pass
// colours through its lookup picture, the light-effect pass shows its picture as it is.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/LightFXBlend_Metal.hpp"
#include "effects/LookupBlend_Metal.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "tests/effects/EffectsTestSupport.hpp"

namespace pellix {
namespace {

using filters::test::Rgb;

// Passes are sized to the portrait so that a drawn pixel sits at the same place as the portrait
// pixel it is compared with.
core::Size2D portraitSize() { return test::portraitImage()->size(); }

// Gives null both when the bundle has no such file and when the file fails to load, so callers
// assert on the result before they use it. The path is relative to the bundle's filter folder and
// includes the category, as in "01.Basic/lookup01.png".
img::ImagePtr generatedLookup(const std::string& path) {
    const auto file = core::Bundle::path("content/server/Filters/" + path);
    if (!file) return nullptr;
    auto loaded = img::Image::load(*file);
    return loaded ? *loaded : nullptr;
}

// Both ends of the mix are known pixel for pixel, so OpenCV can work out the expected picture
// without the pass. For example, 100 in the source over 200 in the flipped picture at intensity
// 0.25 must give 100 * 0.75 + 200 * 0.25 = 125.
TEST(FxlaneBlend, TheBlendAtIntensityTIsTheLinearMix) {
    auto pass = MetalShader::make<FxlaneBlend_Metal>(portraitSize());
    EXPECT_EQ(pass->filterIntensityValue(), 0.5f) << "a new pass blends at one half";
    EXPECT_EQ(pass->filteredTexture(), nullptr);
    // The filtered picture: the portrait turned upside down, so every pixel mixes two others.
    cv::Mat flipped;
    // Flip code 0 reverses the rows: row y receives row height - 1 - y.
    cv::flip(test::portraitBitmap().mat(), flipped, 0);
    pass->generateFilteredTexture(img::Image::make(img::Bitmap(flipped)));
    const auto source = test::textureOf(test::portraitImage());
    const img::Bitmap& a = test::portraitBitmap();
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE(t);
        pass->setFilterIntensityValue(t);
        pass->drawWithTexture(source, nullptr);
        cv::Mat expected;
        cv::addWeighted(a.mat(), 1 - t, flipped, t, 0, expected);
        // One level of slack covers a different rounding of the fractional mix in the pass and in
        // addWeighted.
        EXPECT_LE(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), img::Bitmap(expected)), 1);
    }
    // At 0 and 1 one of the two weights vanishes, so there is no fraction to round and the match
    // must be exact, which is stricter than in the loop above.
    pass->setFilterIntensityValue(0);
    pass->drawWithTexture(source, nullptr);
    EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), a), 0);
    pass->setFilterIntensityValue(1);
    pass->drawWithTexture(source, nullptr);
    EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), img::Bitmap(flipped)), 0);
}

TEST(FxlaneBlend, TheMaskPlaysNoPartAndBadIntensitiesAreRefused) {
    auto pass = MetalShader::make<FxlaneBlend_Metal>(core::Size2D{8, 8});
    pass->generateFilteredTexture(filters::test::solid(8, 8, {200, 200, 200, 255}));
    const auto source = test::textureOf(filters::test::solid(8, 8, {0, 0, 0, 255}));
    // The mask is zero in every channel. A pass that scaled its blend by the mask could not reach
    // the 200 expected below.
    const auto mask = test::textureOf(filters::test::solid(8, 8, {0, 0, 0, 0}));
    pass->setFilterIntensityValue(1);
    pass->drawWithTexture(source, mask);
    EXPECT_EQ(filters::test::pixel(test::pixelsOf(pass->blenedTexture()), 4, 4)[0], 200);

    // NaN leaves the earlier 1 in place. Values outside 0 to 1 end on the nearest bound, so -2
    // moves the intensity from 1 to 0 instead of leaving it alone.
    pass->setFilterIntensityValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(pass->filterIntensityValue(), 1);
    pass->setFilterIntensityValue(7);
    EXPECT_EQ(pass->filterIntensityValue(), 1);
    pass->setFilterIntensityValue(-2);
    EXPECT_EQ(pass->filterIntensityValue(), 0);

    // The capture has to exist before the call whose message is looked for. A null picture must
    // leave the very same texture in place, which is why pointers are compared and not pixels.
    core::ConsoleCapture console;
    const auto kept = pass->filteredTexture();
    pass->generateFilteredTexture(nullptr);
    EXPECT_EQ(pass->filteredTexture(), kept);
    EXPECT_TRUE(console.contains("no picture to filter"));
}

TEST(LookupBlend, TheIdentityLookupAndTheNoneFilterGiveThePortraitBack) {
    auto pass = MetalShader::make<LookupBlend_Metal>(portraitSize());
    const auto source = test::textureOf(test::portraitImage());
    pass->setFilterIntensityValue(1);
    // One identity lookup is built in code and the other comes from the bundle, so this also
    // checks that the bundle's file changes nothing. Intensity 1 shows the filtered picture alone;
    // a blend with the source would hide part of an error.
    for (const auto& lookup : {filters::test::identityLookup(), generatedLookup("01.Basic/lookup01.png")}) {
        ASSERT_NE(lookup, nullptr);
        pass->generateFilteredTexture(test::portraitImage(), lookup);
        pass->drawWithTexture(source, nullptr);
        EXPECT_LE(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), test::portraitBitmap()), 1);
    }
}

TEST(LookupBlend, AKnownLookupMapsKnownColoursAndIsTimed) {
    auto pass = MetalShader::make<LookupBlend_Metal>(core::Size2D{3, 1});
    // Black, one mixed colour and white: the two ends of the lookup and a point inside it, where
    // each channel has its own value.
    cv::Mat strip(1, 3, CV_8UC4);
    strip.at<cv::Vec4b>(0, 0) = {0, 0, 0, 255};
    strip.at<cv::Vec4b>(0, 1) = {40, 120, 220, 255};
    strip.at<cv::Vec4b>(0, 2) = {255, 255, 255, 255};
    const auto picture = img::Image::make(img::Bitmap(strip));
    core::ConsoleCapture console;
    // The negative.
    pass->generateFilteredTexture(picture, filters::test::lookupPicture([](Rgb c) { return Rgb{1 - c.r, 1 - c.g, 1 - c.b}; }));
    // Each matching line adds 1. The count is taken before any draw, so both timing lines must
    // come from the choice of the lookup.
    int timings = 0;
    for (const auto& line : console.lines()) timings += line.starts_with("LookUp Filter :: ");
    EXPECT_EQ(timings, 2);
    pass->setFilterIntensityValue(1);
    pass->drawWithTexture(test::textureOf(picture), nullptr);
    const img::Bitmap out = test::pixelsOf(pass->blenedTexture());
    // Each colour channel becomes 255 minus itself, so 40, 120, 220 turns into 215, 135, 35, while
    // alpha stays 255.
    const cv::Vec4b expected[] = {{255, 255, 255, 255}, {215, 135, 35, 255}, {0, 0, 0, 255}};
    for (int x = 0; x < 3; ++x)
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(filters::test::pixel(out, x, 0)[ch], expected[x][ch], 1) << x << ch;
}

TEST(LookupBlend, AMissingOrMisshapenLookupLeavesThePictureAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<void(LookupBlend_Metal&)> run;
        const char* message;
    };
    // The typed arguments matter: an optional string asks for a lookup by its name in the bundle,
    // an image pointer hands over the picture itself.
    const Case cases[] = {
        {"a name not in the bundle",
         [](LookupBlend_Metal& p) { p.generateFilteredTexture(test::portraitImage(), std::optional<std::string>("no_such_lookup.png")); },
         "the bundle has no lookup picture \"no_such_lookup.png\""},
        {"no lookup picture", [](LookupBlend_Metal& p) { p.generateFilteredTexture(test::portraitImage(), img::ImagePtr()); },
         "no lookup picture; the picture stays unchanged"},
        {"a lookup of the wrong size",
         [](LookupBlend_Metal& p) { p.generateFilteredTexture(test::portraitImage(), filters::test::solid(64, 64, {0, 0, 255, 255})); },
         "not 64 x 64"},
    };
    const auto source = test::textureOf(test::portraitImage());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pass = MetalShader::make<LookupBlend_Metal>(portraitSize());
        pass->setFilterIntensityValue(1);
        // A new capture and a new pass for each case, so that a message or texture from an earlier
        // case cannot satisfy this one.
        core::ConsoleCapture console;
        c.run(*pass);
        EXPECT_TRUE(console.contains(c.message));
        pass->drawWithTexture(source, nullptr);
        // No tolerance here: a refused lookup must leave the picture's bytes alone, not run them
        // through some near-identity colouring.
        EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), test::portraitBitmap()), 0);
    }
}

TEST(LookupBlend, TheFilteredTextureIsDrawnIntoAgainOnlyWhenNothingElseHoldsIt) {
    auto pass = MetalShader::make<LookupBlend_Metal>(portraitSize());
    const auto negative = filters::test::lookupPicture([](Rgb c) { return Rgb{1 - c.r, 1 - c.g, 1 - c.b}; });
    cv::Mat inverted;
    cv::bitwise_not(test::portraitBitmap().mat(), inverted);
    // Inverting also flips alpha, turning 255 into 0, so alpha is put back. The reshape views the
    // same memory with one row per pixel and one column per channel, which makes column 3 the
    // alpha of every pixel.
    inverted.reshape(1, inverted.rows * inverted.cols).col(3).setTo(255);
    const img::Bitmap& original = test::portraitBitmap();
    gpu::TexturePtr held;
    struct Step {
        const char* name;
        img::ImagePtr lookup;
        const img::Bitmap* expected;
        bool sameTexture;  // as the run before
        bool hold;         // somebody keeps the texture after this run
    };
    const img::Bitmap negativeBitmap(inverted);
    // The order matters, since each step depends on the one before. The second run may reuse the
    // first run's texture because only the pass holds it. Its result is then kept in `held`, so
    // the third run must take another texture. The fourth reuses the third's, even though its
    // lookup is refused.
    const Step steps[] = {
        {"first run", negative, &negativeBitmap, false, false},
        {"again, another lookup", filters::test::identityLookup(), &original, true, true},
        {"the texture held elsewhere", negative, &negativeBitmap, false, false},
        {"a lookup refused", filters::test::solid(64, 64, {0, 0, 255, 255}), &original, true, false},
    };
    // Only the address is compared; the pointer is never followed. In the step that expects a
    // different texture, `held` still keeps the old one alive, so a new texture cannot turn up at
    // the same address.
    const gpu::Texture* before = nullptr;  // not held: holding it would stop it being drawn into again
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        pass->generateFilteredTexture(test::portraitImage(), step.lookup);
        ASSERT_NE(pass->filteredTexture(), nullptr);
        if (before) {
            EXPECT_EQ(pass->filteredTexture().get() == before, step.sameTexture);
        }
        EXPECT_LE(filters::test::maxDifference(test::pixelsOf(pass->filteredTexture()), *step.expected), 1);
        // `held` was taken after the identity run, so it must go on showing the original portrait
        // while later runs draw the negative elsewhere.
        if (held) {
            EXPECT_LE(filters::test::maxDifference(test::pixelsOf(held), original), 1) << "a held texture keeps its pixels";
        }
        if (step.hold) held = pass->filteredTexture();
        before = pass->filteredTexture().get();
    }
}

TEST(LookupBlend, TheDrawAfterAChoiceGivesTheBytesOfTheFilteredTextureBlended) {
    // The first draw after a choice colours while it blends; every draw, and the filtered texture,
    // must give the bytes of the lookup filter's run blended as the blend pass blends.
    const auto vintage = generatedLookup("04.Vintage/lookup03.png");
    ASSERT_NE(vintage, nullptr);
    // An odd width, with see-through and clear pixels in its top rows.
    cv::Mat odd = test::portraitBitmap().mat()(cv::Rect(3, 5, 301, 257)).clone();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < odd.cols; ++x) {
            auto& p = odd.at<cv::Vec4b>(y, x);
            // Alpha is set first because the colours are then scaled by it, giving premultiplied
            // pixels whose colours never exceed their alpha. At x = 10, y = 2 alpha is (70 + 58) %
            // 256 = 128, and a colour of 200 becomes 200 * 128 / 255 = 100. At x = 0, y = 0 the
            // pixel is fully clear.
            p[3] = static_cast<std::uint8_t>((x * 7 + y * 29) % 256);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * p[3] / 255);
        }
    struct Case {
        const char* name;
        img::ImagePtr picture;
    };
    const Case cases[] = {
        {"the portrait", test::portraitImage()},
        {"an odd size, partly see-through", img::Image::make(img::Bitmap(odd))},
        {"a picture held turned", img::Image::make(std::make_shared<const img::Bitmap>(odd.t()), 1, img::Orientation::right)},
    };
    for (const auto& c : cases) {
        // The size is asked of the image and not of its bitmap, because the turned case stores its
        // pixels transposed, 257 wide and 301 high.
        const core::Size2D size = c.picture->size();
        const auto source = test::textureOf(c.picture);
        for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", intensity " << t);
            // The reference pass has its filtered texture read before it draws, so its draw blends
            // a texture that is already coloured.
            auto eager = MetalShader::make<LookupBlend_Metal>(size);
            eager->setFilterIntensityValue(t);
            eager->generateFilteredTexture(c.picture, vintage);
            const img::Bitmap filtered = test::pixelsOf(eager->filteredTexture());
            eager->drawWithTexture(source, nullptr);
            const img::Bitmap expected = test::pixelsOf(eager->blenedTexture());

            // This pass draws straight after the choice. Reading its filtered texture any earlier
            // would make it take the same route as the reference, and the first draw would no
            // longer be tested, so that check comes last.
            auto pass = MetalShader::make<LookupBlend_Metal>(size);
            pass->setFilterIntensityValue(t);
            pass->generateFilteredTexture(c.picture, vintage);
            pass->drawWithTexture(source, nullptr);
            EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), expected), 0) << "first draw";
            pass->drawWithTexture(source, nullptr);
            EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), expected), 0) << "second draw";
            EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(pass->filteredTexture()), filtered), 0);
        }
    }
}

TEST(LookupBlend, AChoiceNotYetDrawnGivesWayToTheNextOrToAPictureGivenAsItIs) {
    auto pass = MetalShader::make<LookupBlend_Metal>(portraitSize());
    pass->setFilterIntensityValue(1);
    const auto source = test::textureOf(test::portraitImage());
    const auto negative = filters::test::lookupPicture([](Rgb c) { return Rgb{1 - c.r, 1 - c.g, 1 - c.b}; });
    // Nothing is drawn between the two choices. If the negative lingered, the draw would show
    // inverted colours instead of the portrait.
    pass->generateFilteredTexture(test::portraitImage(), negative);
    pass->generateFilteredTexture(test::portraitImage(), filters::test::identityLookup());
    pass->drawWithTexture(source, nullptr);
    EXPECT_LE(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), test::portraitBitmap()), 1)
        << "the later choice is drawn";
    cv::Mat flipped;
    cv::flip(test::portraitBitmap().mat(), flipped, 0);
    // The same with the one-argument call, which takes a picture already filtered: the waiting
    // negative must not colour the flipped picture, hence the exact match.
    pass->generateFilteredTexture(test::portraitImage(), negative);
    pass->generateFilteredTexture(img::Image::make(img::Bitmap(flipped)));
    pass->drawWithTexture(source, nullptr);
    EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), img::Bitmap(flipped)), 0)
        << "the picture given as it is";
}

TEST(LookupBlend, EveryGeneratedFilterColoursThePortrait) {
    // Rendered for a person to look at: the portrait through the second filter of each category.
    auto pass = MetalShader::make<LookupBlend_Metal>(portraitSize());
    pass->setFilterIntensityValue(1);
    const auto source = test::textureOf(test::portraitImage());
    for (const char* path : {"01.Basic/lookup02.png", "02.DuoTone/lookup02.png", "03.B&W/lookup02.png",
                             "04.Vintage/lookup02.png", "05.Western/lookup02.png", "06.Summer/lookup02.png"}) {
        SCOPED_TRACE(path);
        const auto lookup = generatedLookup(path);
        ASSERT_NE(lookup, nullptr);
        pass->generateFilteredTexture(test::portraitImage(), lookup);
        pass->drawWithTexture(source, nullptr);
        const img::Bitmap out = test::pixelsOf(pass->blenedTexture());
        // A lookup that was refused would leave the portrait unchanged, with a mean difference of
        // 0, so this also catches a lookup that was never applied.
        EXPECT_GT(filters::test::meanDifference(out, test::portraitBitmap()), 2) << "a filter changes the picture";
        // Dropping the three-character number prefix and replacing the slash gives a flat file
        // name: "03.B&W/lookup02.png" becomes "BW_lookup02.png". The result of the write is
        // ignored, so a failed write does not fail the test.
        std::string name = std::string(path).substr(3);
        std::replace(name.begin(), name.end(), '/', '_');
        std::erase(name, '&');
        (void)img::Image::make(out)->writePNG(test::outputPath("effects_lookup_" + name));
    }
}

TEST(LightFXBlend, ShowsItsPictureWhateverTheIntensity) {
    auto pass = MetalShader::make<LightFXBlend_Metal>(core::Size2D{6, 4});
    EXPECT_EQ(pass->selectedTune, nullptr);
    const auto composed = filters::test::solid(6, 4, {10, 90, 170, 255});
    pass->generateFilteredTexture(composed, filters::test::identityLookup());
    // The white source makes any blending visible: at intensity 0.3 a linear mix would give about
    // 182 in the first channel instead of 10, and at 0 it would give plain white.
    const auto source = test::textureOf(filters::test::solid(6, 4, {255, 255, 255, 255}));
    for (float t : {0.0f, 0.3f, 1.0f}) {
        pass->setFilterIntensityValue(t);
        pass->drawWithTexture(source, nullptr);
        EXPECT_EQ(filters::test::pixel(test::pixelsOf(pass->blenedTexture()), 5, 3), (cv::Vec4b{10, 90, 170, 255})) << t;
    }
}

}  // namespace
}  // namespace pellix
