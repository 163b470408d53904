/*
 * Checks how a Tune turns a slider position into a value. Factories set the starting fields,
 * convertValue reads sliderValue, stores the result in value and returns it, and reset and
 * description work on the same fields. GPUTuneCreator::CreateTunes supplies the adjustments as a
 * list in which position, HSBCTuneID and tuneID agree. The tables hold functions that build a tune
 * rather than tunes, because conversion changes the object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/GPUTuneCreator.hpp"
#include "foundation/Tune.hpp"
#include "tests/foundation/TuneFields.hpp"

namespace pellix {
namespace {

using test::expectFields;
using test::TuneFields;

// Builds a whole new list on each call and keeps one entry, so callers may change it freely. It
// relies on the identifier being the list position; at() throws if it is beyond the end.
TunePtr adjustment(HSBCTuneID id) { return GPUTuneCreator::CreateTunes().at(static_cast<std::size_t>(id)); }

struct FactoryCase {
    const char* name;
    std::function<TunePtr()> make;
    // Order: default, minimum, maximum, value, slider, slider minimum, slider maximum, identifier.
    TuneFields expected;
};

// A new tune's value and slider need not agree. createTune(0.6, 0.2, 1) starts with value 0.6 but
// slider 100, which would convert to 1; the hair tune's 0.7 does match its slider at 70.
TEST(Tune, FactoriesSetValueRangeAndSlider) {
    const FactoryCase cases[] = {
        {"createTune", [] { return Tune::createTune(0.6f, 0.2f, 1); }, {0.6f, 0.2f, 1, 0.6f, 100, 0, 100, 0}},
        {"createTuneHair", [] { return Tune::createTuneHair(0.7f, 0, 1); }, {0.7f, 0, 1, 0.7f, 70, 0, 100, 0}},
        {"createTuneForFace1", [] { return Tune::createTuneForFace1(0, -1, 1, 0, -100, 100); },
         {0, -1, 1, 0, 0, -100, 100, 0}},
        {"createDefaultTune", [] { return Tune::createDefaultTune(); }, {0.5f, 0, 1, 0.5f, 100, 0, 100, 0}},
        {"GPUTuneCreator::createTune", [] { return GPUTuneCreator::createTune(2, 1, 3); }, {2, 1, 3, 2, 0, -100, 100, 0}},
        {"GPUTuneCreator::createSharpenTune", [] { return GPUTuneCreator::createSharpenTune(0, -3.5f, 3.5f); },
         {0, -3.5f, 3.5f, 0, 50, 0, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectFields(*c.make(), c.expected);
    }
}

// The factories leave tuneID at 0; in this list it counts up with the position.
TEST(Tune, AdjustmentListMatchesIdentifiers) {
    const TuneFields expected[] = {
        {0, -0.5f, 0.5f, 0, 0, -100, 100, 0},        // brightness
        {1, 0, 2, 1, 0, -100, 100, 1},               // saturation
        {1, 0.5f, 1.5f, 1, 0, -100, 100, 2},         // contrast
        {0, -180, 180, 0, 0, -100, 100, 3},          // hue
        {0, -3.5f, 3.5f, 0, 50, 0, 100, 4},          // sharpen
        {5000, 3000, 7000, 5000, 0, -100, 100, 5},   // warmth
        {1, 0.5f, 1.5f, 1, 0, -100, 100, 6},         // RGB
    };
    const TuneList tunes = GPUTuneCreator::CreateTunes();
    ASSERT_EQ(tunes.size(), std::size(expected));
    for (std::size_t i = 0; i < tunes.size(); ++i) {
        SCOPED_TRACE(i);
        expectFields(*tunes[i], expected[i]);
        // Each adjustment starts where its slider already converts to the default.
        EXPECT_FLOAT_EQ(tunes[i]->convertValue(), expected[i].defaultValue);
    }
    EXPECT_EQ(static_cast<std::int64_t>(HSBCTuneID::Sharpen), 4);
    EXPECT_EQ(static_cast<std::int64_t>(HSBCTuneID::Warmth), 5);
}

struct SliderCase {
    const char* name;
    std::function<TunePtr()> make;
    float slider;
    float expectedValue;
};

// The result is min + (slider - sliderMin) / (sliderMax - sliderMin) * (max - min). Hue at 25
// gives -180 + 125 / 200 * 360 = 45. Nothing is clamped: slider 150 on a 0 to 100 track with
// values 0 to 1 gives 1.5.
TEST(Tune, SliderPositionConvertsLinearly) {
    const auto faceTune = [] { return Tune::createTuneForFace1(0, -1, 1, 0, -100, 100); };
    const SliderCase cases[] = {
        {"brightness at 50", [] { return adjustment(HSBCTuneID::Brightness); }, 50, 0.25f},
        {"brightness at -100", [] { return adjustment(HSBCTuneID::Brightness); }, -100, -0.5f},
        {"saturation at 100", [] { return adjustment(HSBCTuneID::Saturation); }, 100, 2},
        {"contrast at -50", [] { return adjustment(HSBCTuneID::Contrast); }, -50, 0.75f},
        {"hue at 25", [] { return adjustment(HSBCTuneID::Hue); }, 25, 45},
        {"sharpen at 0", [] { return adjustment(HSBCTuneID::Sharpen); }, 0, -3.5f},
        {"sharpen at 50", [] { return adjustment(HSBCTuneID::Sharpen); }, 50, 0},
        {"sharpen at 100", [] { return adjustment(HSBCTuneID::Sharpen); }, 100, 3.5f},
        {"warmth at -100", [] { return adjustment(HSBCTuneID::Warmth); }, -100, 3000},
        {"warmth at 100", [] { return adjustment(HSBCTuneID::Warmth); }, 100, 7000},
        {"RGB at 20", [] { return adjustment(HSBCTuneID::RGB); }, 20, 1.1f},
        {"default tune at its initial slider", [] { return Tune::createDefaultTune(); }, 100, 1},
        {"light effect at 0", [] { return Tune::createTune(0.6f, 0.2f, 1); }, 0, 0.2f},
        {"hair tune at its initial slider", [] { return Tune::createTuneHair(0.7f, 0, 1); }, 70, 0.7f},
        {"face tune at -50", faceTune, -50, -0.5f},
        {"beyond the slider maximum", [] { return Tune::createTune(0.5f, 0, 1); }, 150, 1.5f},
        {"below the slider minimum", faceTune, -200, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TunePtr tune = c.make();
        tune->sliderValue = c.slider;
        EXPECT_FLOAT_EQ(tune->convertValue(), c.expectedValue);
        EXPECT_FLOAT_EQ(tune->value, c.expectedValue);
    }
}

// Equal slider ends would make the conversion divide by zero, so the value stays as it was.
TEST(Tune, ConversionWithoutSliderWidthKeepsValue) {
    TunePtr tune = Tune::createTuneForFace1(0.3f, 0, 1, 40, 40, 40);
    EXPECT_FLOAT_EQ(tune->convertValue(), 0.3f);
    EXPECT_FLOAT_EQ(tune->value, 0.3f);
}

// At 80 sharpen converts to 2.1, which gives reset something to undo. The slider goes to 100, not
// to sharpen's initial 50, so converting again after a reset would give 3.5.
TEST(Tune, ResetRestoresDefaultAndPutsSliderAt100) {
    TunePtr sharpen = adjustment(HSBCTuneID::Sharpen);
    sharpen->sliderValue = 80;
    sharpen->convertValue();
    sharpen->reset();
    EXPECT_FLOAT_EQ(sharpen->value, 0);
    EXPECT_FLOAT_EQ(sharpen->sliderValue, 100);
}

TEST(Tune, SetIDNumbersAndChains) {
    TunePtr tune = Tune::createDefaultTune();
    // Bound by reference so that the addresses can be compared: setID must return the tune itself,
    // not a copy.
    Tune& chained = tune->setID(9);
    EXPECT_EQ(&chained, tune.get());
    EXPECT_EQ(tune->tuneID, 9);
}

// Asking for the text changes the tune. The default tune starts at value 0.5 with its slider at
// 100, so the text shows 1.00 and the stored value is 1 afterwards.
TEST(Tune, DescriptionConvertsAndStoresTheValue) {
    TunePtr tune = Tune::createDefaultTune();
    tune->setID(3);
    EXPECT_EQ(tune->description(), "(3) :: value:1.00 (max:1.00 && min:0.00) || default:0.50 (slider:100.00)");
    EXPECT_FLOAT_EQ(tune->value, 1);

    TunePtr warmth = adjustment(HSBCTuneID::Warmth);
    // A quarter of the way along the slider: 3000 + 0.25 * 4000 = 4000.
    warmth->sliderValue = -50;
    EXPECT_EQ(warmth->description(),
              "(5) :: value:4000.00 (max:7000.00 && min:3000.00) || default:5000.00 (slider:-50.00)");
}

TEST(Tune, EveryAdjustmentListIsNew) {
    const TuneList first = GPUTuneCreator::CreateTunes();
    const TuneList second = GPUTuneCreator::CreateTunes();
    ASSERT_EQ(first.size(), second.size());
    // Compares the pointers, so a tune shared between two lists would fail here.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_NE(first[i], second[i]);
    // Moves brightness to 0.5 in the first list; the second list's brightness must stay at its
    // start.
    first[0]->sliderValue = 100;
    first[0]->convertValue();
    EXPECT_FLOAT_EQ(second[0]->value, 0);
    EXPECT_FLOAT_EQ(second[0]->sliderValue, 0);
}

}  // namespace
}  // namespace pellix
