// The adjust pass: its chain's order, its reference points on the real portrait, the live display
// and the applied result at full strength.
#include <gtest/gtest.h>

#include <limits>

#include "effects/HSBCBlend_Metal.hpp"
#include "effects/ZVRFxlaneView.hpp"
#include "foundation/GPUTuneCreator.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/effects/EffectsTestSupport.hpp"

namespace pellix {
namespace {

using filters::test::pixel;
using filters::test::solid;

// The pass as the canvas opens the adjust tool: made, given the picture, its chain configured.
std::shared_ptr<HSBCBlend_Metal> openedAdjust(const img::ImagePtr& picture, const std::shared_ptr<filters::Input>& display = nullptr) {
    // The steps follow the canvas's order. The picture must be given before configFilters, because
    // the chain hangs on the source made from it; with a null picture, configFilters leaves
    // gpuPicture null and writes to the console. The display is optional, and most tests here read
    // the result back through getProcessedFxlane instead.
    auto pass = MetalShader::make<HSBCBlend_Metal>(picture->size());
    pass->setFilterIntensityValue(GPUTuneCreator::CreateTunes()[0]->defaultValue);
    pass->generateFilteredTexture(picture);
    pass->configFilters(display);
    return pass;
}

TunePtr tune(HSBCTuneID id, float value) {
    // The id doubles as an index into the created list, so this helper holds only while
    // CreateTunes lists its tunes in the order of HSBCTuneID.
    auto t = GPUTuneCreator::CreateTunes()[static_cast<std::size_t>(id)];
    t->value = value;
    return t;
}

TEST(AdjustPass, TheChainRunsInItsOrderIntoTheDisplay) {
    auto display = std::make_shared<ZVRFxlaneView>(core::Rect2D{{0, 0}, {40, 30}});
    auto pass = openedAdjust(solid(8, 6, {100, 100, 100, 255}), display);
    // The chain's order from source to end. A filter that is added, dropped or moved in the chain
    // has to be changed here too, since the loop below compares neighbours in this list.
    const std::vector<const filters::Output*> expected{pass->brightnessFilter.get(), pass->saturationFilter.get(),
                                                       pass->hueFilter.get(),        pass->warmifyFilter.get(),
                                                       pass->rgbFilter.get(),        pass->sharpenFilter.get(),
                                                       pass->contrastFilter.get()};
    ASSERT_EQ(pass->filterGroup->initialFilters().size(), 1u);
    // A filter is both an Input and an Output, and the two bases may have different addresses, so
    // each side is cast to the same base before the pointers are compared.
    EXPECT_EQ(pass->filterGroup->initialFilters()[0].get(), static_cast<filters::Input*>(pass->brightnessFilter.get()));
    EXPECT_EQ(pass->filterGroup->terminalFilter().get(), static_cast<filters::Output*>(pass->contrastFilter.get()));
    // Seven filters make six links, so the walk stops one short of the end; the last filter's
    // target is the display, checked on its own below.
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        const auto targets = expected[i]->targets();
        ASSERT_EQ(targets.size(), 1u) << i;
        // Targets are held as Inputs while the list holds Outputs, so the cast goes across from
        // one base of the filter to the other.
        EXPECT_EQ(dynamic_cast<const filters::Output*>(targets[0].input.get()), expected[i + 1]) << i;
    }
    const auto last = pass->contrastFilter->targets();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].input, display);
}

TEST(AdjustPass, OrderMattersAndIsBrightnessBeforeContrastAndSaturationBeforeRGB) {
    // Brightness 0.3 then contrast 1.5 on grey 100: ((100/255 + 0.3) − 0.5) × 1.5 + 0.5.
    auto pass = openedAdjust(solid(4, 4, {100, 100, 100, 255}));
    // The tunes are given in the reverse of the chain's order, contrast first, to show that the
    // chain and not the list decides. In levels of 255, (100 + 76.5 − 127.5) × 1.5 + 127.5 = 201;
    // contrast first would give 162.75, far outside the tolerance of 1.
    pass->applyTunes(TuneList{tune(HSBCTuneID::Contrast, 1.5f), tune(HSBCTuneID::Brightness, 0.3f)});
    EXPECT_NEAR(pixel(*pass->getProcessedFxlane()->pixels(), 1, 1)[0], (((100 / 255.0 + 0.3) - 0.5) * 1.5 + 0.5) * 255, 1);

    // Saturation 0 then RGB 1.5 keeps the grey's balance at 1.5 × luminance, whatever the colour.
    auto colour = openedAdjust(solid(4, 4, {20, 60, 200, 255}));
    // Pixels are blue, green, red, alpha, so red is 200 and weighs 0.2125. The luminance is 42.5 +
    // 42.9 + 1.4 = 86.9, and each channel should come out near 130. Scaling first would take red
    // to 300, beyond what a channel can hold, and a clipped red would lower the grey.
    colour->applyTunes(TuneList{tune(HSBCTuneID::RGB, 1.5f), tune(HSBCTuneID::Saturation, 0)});
    const cv::Vec4b p = pixel(*colour->getProcessedFxlane()->pixels(), 2, 2);
    const double luminance = 0.2125 * 200 + 0.7154 * 60 + 0.0721 * 20;
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(p[ch], 1.5 * luminance, 1) << ch;
}

TEST(AdjustPass, EachAdjustmentAtItsDefaultGivesThePortraitBack) {
    auto pass = openedAdjust(test::portraitImage());
    for (const auto& t : GPUTuneCreator::CreateTunes()) {
        SCOPED_TRACE(t->tuneID);
        // The same pass serves every tune, so a default that left something behind in its filter
        // would also show in the rounds after it.
        t->value = t->defaultValue;
        pass->applyTune(t);
        EXPECT_LE(filters::test::maxDifference(*pass->getProcessedFxlane()->pixels(), test::portraitBitmap()), 1);
    }
}

TEST(AdjustPass, RGBScalesTheChannelsTogetherAndNeverTints) {
    auto pass = openedAdjust(solid(4, 4, {40, 80, 120, 255}));
    pass->applyTune(tune(HSBCTuneID::RGB, 0.5f));
    EXPECT_EQ(pixel(*pass->getProcessedFxlane()->pixels(), 0, 0), (cv::Vec4b{20, 40, 60, 255}));
    // The second value works on the source and not on the last result: 40 × 1.5 = 60, where
    // building on the halved picture would give 30. Alpha stays 255 both times.
    pass->applyTune(tune(HSBCTuneID::RGB, 1.5f));
    EXPECT_EQ(pixel(*pass->getProcessedFxlane()->pixels(), 0, 0), (cv::Vec4b{60, 120, 180, 255}));
}

TEST(AdjustPass, UnknownTunesAndBadValuesChangeNothing) {
    auto pass = openedAdjust(solid(4, 4, {100, 100, 100, 255}));
    // A value other than the default is set first, so that a bad call which reset the filter would
    // be noticed as well as one which overwrote it.
    pass->applyTune(tune(HSBCTuneID::Brightness, 0.2f));
    auto unknown = GPUTuneCreator::createTune(0.9f, 0, 1);
    unknown->setID(7);
    pass->applyTune(unknown);
    pass->applyTune(tune(HSBCTuneID::Brightness, std::numeric_limits<float>::quiet_NaN()));
    // An absent list is a valid argument and must leave the filters as they are, just like the
    // unknown id and the NaN before it.
    pass->applyTunes(std::nullopt);
    EXPECT_FLOAT_EQ(pass->brightnessFilter->brightness(), 0.2f);
    // Out of the slider's range: kept within it.
    pass->applyTune(tune(HSBCTuneID::Warmth, 1e9f));
    EXPECT_EQ(pass->warmifyFilter->temperature(), 7000);
    pass->applyTune(tune(HSBCTuneID::Contrast, -5));
    EXPECT_EQ(pass->contrastFilter->contrast(), 0.5f);
    // Resetting brings back the neutral values, which are not all zero: temperature rests at 5000
    // and the RGB factor at 1.
    pass->resetFilters();
    EXPECT_EQ(pass->brightnessFilter->brightness(), 0);
    EXPECT_EQ(pass->warmifyFilter->temperature(), 5000);
    EXPECT_EQ(pass->sharpenFilter->sharpness(), 0);
    EXPECT_EQ(pass->rgbFilter->green(), 1);
}

TEST(AdjustPass, AppliesTheFullSizeResultAtFullStrengthWhateverTheSlider) {
    const auto& picture = test::portraitImage();
    auto display = std::make_shared<ZVRFxlaneView>(core::Rect2D{{0, 0}, {64, 64}});
    auto pass = openedAdjust(picture, display);
    const auto source = test::textureOf(picture);
    // Right after opening, the canvas shows the picture unchanged.
    pass->drawWithTexture(source, nullptr);
    EXPECT_EQ(filters::test::maxDifference(test::pixelsOf(pass->blenedTexture()), test::portraitBitmap()), 0);

    // The tune is selected first and the intensity set after it, three times over, with no
    // applyTune in between. The positions 0.1, 0.2 and 0.3 must not dilute the result, so the
    // intensity reads back as 1.
    pass->selectedTune = tune(HSBCTuneID::Warmth, 7000);
    pass->setFilterIntensityValue(0.1f);
    EXPECT_EQ(pass->filterIntensityValue(), 1);
    pass->selectedTune = tune(HSBCTuneID::Contrast, 1.3f);
    pass->setFilterIntensityValue(0.2f);
    pass->selectedTune = tune(HSBCTuneID::Sharpen, 1.5f);
    pass->setFilterIntensityValue(0.3f);
    pass->processFxlane();
    ASSERT_NE(pass->filteredTexture(), nullptr);
    // The result has the picture's width although the display is only 64 wide: the applied picture
    // does not depend on the display's size.
    EXPECT_EQ(pass->filteredTexture()->width(), static_cast<int>(picture->size().width));
    pass->drawWithTexture(source, nullptr);
    const img::Bitmap applied = test::pixelsOf(pass->blenedTexture());
    // Equality with the filtered texture proves full strength, since a mix with the source would
    // differ. The check after it rules out that both are simply the unchanged portrait.
    EXPECT_EQ(filters::test::maxDifference(applied, test::pixelsOf(pass->filteredTexture())), 0);
    EXPECT_GT(filters::test::meanDifference(applied, test::portraitBitmap()), 3);
    (void)img::Image::make(applied)->writePNG(test::outputPath("effects_adjust_warm_contrast_sharpen.png"));

    // Queued work has to run before the layer is read; until then its contents may still be
    // missing.
    core::RunLoop::runUntilIdle();
    ASSERT_NE(display->layer().contents(), nullptr) << "the display shows the chain";
    EXPECT_EQ(display->layer().contents()->size(), display->sizeInPixels());
}

TEST(AdjustPass, WithoutAChainOrAPictureNothingIsAppliedAndTheConsoleSaysSo) {
    auto pass = MetalShader::make<HSBCBlend_Metal>(core::Size2D{4, 4});
    // The capture starts before the first call that is expected to write a message.
    core::ConsoleCapture console;
    EXPECT_EQ(pass->getProcessedFxlane(), nullptr);
    pass->processFxlane();
    EXPECT_EQ(pass->filteredTexture(), nullptr);
    EXPECT_TRUE(console.contains("no chain or no picture"));

    pass->generateFilteredTexture(nullptr);  // a missing picture makes no source
    pass->configFilters(nullptr);
    EXPECT_EQ(pass->gpuPicture, nullptr);
    EXPECT_EQ(pass->getProcessedFxlane(), nullptr);
    EXPECT_TRUE(console.contains("configFilters :: "));
}

}  // namespace
}  // namespace pellix
