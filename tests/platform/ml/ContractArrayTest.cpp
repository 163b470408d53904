/*
 * Checks how a small map and its opacity become the array that a model's contract asks for. Each
 * test but the last feeds a 1-row, 2-column map through contractArray and reads single elements of
 * the flat result, where a pixel sits at row * width + column. The last one passes maps that must
 * be refused.
 */
#include "platform/ml/ContractArray.hpp"

#include <gtest/gtest.h>

namespace pellix::ml {
namespace {

// The lookup is dereferenced unchecked, so the name must be one the contract table knows.
const ModelContract& contract(const char* name) { return *ModelContract::named(name); }

// A 2 × 1 map of classes `left` and `right`, and its opacity: the right pixel may be transparent.
cv::Mat twoPixels(std::int32_t left, std::int32_t right) { return (cv::Mat_<std::int32_t>(1, 2) << left, right); }
cv::Mat opacity(bool rightTransparent) { return (cv::Mat_<std::uint8_t>(1, 2) << 255, rightTransparent ? 0 : 255); }

TEST(ContractArrayTest, LabelsStretchOverTheGridAndTransparentPixelsLoseOnlyHair) {
    struct Case {
        std::int32_t right;
        bool transparent;
        std::int32_t expected;
    };
    // Of the transparent pixels, label 17 falls to 0 while 13 stays.
    const Case cases[] = {{17, false, 17}, {17, true, 0}, {13, true, 13}, {12, false, 12}};
    for (const Case& c : cases) {
        const auto out = contractArray(twoPixels(1, c.right), opacity(c.transparent), contract("faceParsing"));
        ASSERT_TRUE(out) << out.error();
        const auto labels = out->elements<std::int32_t>();
        EXPECT_EQ(labels[0], 1);
        // Two pixels over 512 columns: the left one fills 0 to 255, the right one 256 to 511.
        EXPECT_EQ(labels[255], 1);
        EXPECT_EQ(labels[256], c.expected) << c.right << (c.transparent ? " transparent" : "");
        EXPECT_EQ(labels[511 * 512 + 511], c.expected);
    }
}

TEST(ContractArrayTest, PersonLabelsKeepTheirClassOnTransparentPixels) {
    const auto out = contractArray(twoPixels(0, 15), opacity(true), contract("DeepLabV3"));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->shape(), (std::vector<std::int64_t>{513, 513}));
    // Element 512 is the last column of the first row, so it comes from the transparent right
    // pixel.
    EXPECT_EQ(out->elements<std::int32_t>()[512], 15);
}

TEST(ContractArrayTest, TheHairMatteIsTwoComplementaryPlanesWithNoHairWhereTransparent) {
    // 1.5 lies outside the matte's range on purpose, to show the clamping.
    const cv::Mat matte = (cv::Mat_<float>(1, 2) << 0.75f, 1.5f);
    for (bool transparent : {false, true}) {
        const auto out = contractArray(matte, opacity(transparent), contract("hair_segmentation_mobilenet_512x512"));
        ASSERT_TRUE(out) << out.error();
        const auto v = out->elements<float>();
        // The hair plane follows its complement: 0.75 on the left is stored at plane + 0, and 1 -
        // 0.75 = 0.25 at 0.
        const std::size_t plane = 512 * 512;
        EXPECT_FLOAT_EQ(v[plane + 0], 0.75f);
        EXPECT_FLOAT_EQ(v[0], 0.25f);
        EXPECT_FLOAT_EQ(v[plane + 511], transparent ? 0.0f : 1.0f) << "clamped to 1";
        EXPECT_FLOAT_EQ(v[511], transparent ? 1.0f : 0.0f);
    }
}

TEST(ContractArrayTest, AMapOfTheWrongKindIsAnError) {
    // In turn: float values where labels are due, labels where a float matte is due, and an empty
    // map.
    EXPECT_FALSE(contractArray(cv::Mat_<float>(1, 2, 0.5f), opacity(false), contract("faceParsing")));
    EXPECT_FALSE(contractArray(twoPixels(0, 1), opacity(false), contract("hair_segmentation_mobilenet_512x512")));
    EXPECT_FALSE(contractArray(cv::Mat(), opacity(false), contract("DeepLabV3")));
}

}  // namespace
}  // namespace pellix::ml
