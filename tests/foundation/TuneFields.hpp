#pragma once
// A tune's fields as one value, so tests can state whole tunes in tables.
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/Tune.hpp"

namespace pellix::test {

struct TuneFields {
    float defaultValue, minValue, maxValue, value, sliderValue, sliderMinValue, sliderMaxValue;
    std::int64_t tuneID;
};

inline void expectFields(const Tune& tune, const TuneFields& expected) {
    EXPECT_FLOAT_EQ(tune.defaultValue, expected.defaultValue);
    EXPECT_FLOAT_EQ(tune.minValue, expected.minValue);
    EXPECT_FLOAT_EQ(tune.maxValue, expected.maxValue);
    EXPECT_FLOAT_EQ(tune.value, expected.value);
    EXPECT_FLOAT_EQ(tune.sliderValue, expected.sliderValue);
    EXPECT_FLOAT_EQ(tune.sliderMinValue, expected.sliderMinValue);
    EXPECT_FLOAT_EQ(tune.sliderMaxValue, expected.sliderMaxValue);
    EXPECT_EQ(tune.tuneID, expected.tuneID);
}

}  // namespace pellix::test
