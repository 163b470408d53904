/*
 * Feeds small arrays to the conversions that turn model output into raw bytes or pictures, and
 * compares the results with bytes worked out by hand. A conversion maps the range from min to max
 * onto 0 to 255 and finds channels, rows and columns from the shape or from given axes. Raw bytes
 * come out grey or as RGBA, while a picture's pixels are stored blue, green, red, alpha. Unusable
 * shapes, axes and channels give an empty result and a console line; bad integer bounds or a wrong
 * element type end the process, so those cases run as death tests.
 */
#include "face/ModelOutputConversions.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "face/MultiArray.hpp"
#include "platform/core/Console.hpp"

namespace pellix {
namespace {

using Shape = std::vector<std::int64_t>;

// Four labels are 12, the class the mask test picks, and 13 is its close neighbour, so a mask that
// also took nearby values would fail.
constexpr int labelValues[16] = {0, 12, 13, 17, 12, 12, 0, 0, 17, 17, 13, 0, 0, 12, 13, 17};

// The 4 × 4 label map, stored as T.
template <class T>
MultiArray<T> labelMap() {
    MultiArray<T> map(Shape{4, 4});
    for (int i = 0; i < 16; ++i) map[i] = static_cast<T>(labelValues[i]);
    return map;
}

// Takes just the green byte of each pixel, row by row, so entry y * width + x lines up with the
// map element of the same index.
std::vector<std::uint8_t> greyBytes(const img::Bitmap& picture) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) bytes.push_back(picture.mat().at<cv::Vec4b>(y, x)[1]);
    return bytes;
}

class ConversionsDeath : public testing::Test {
protected:
    // The threadsafe style starts the test binary anew for a death statement instead of only
    // forking, because a forked child can inherit locks held by threads that don't exist in it.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

template <class T>
class LabelMapOfEachType : public testing::Test {};
using ElementTypes = testing::Types<double, float, std::int32_t>;
TYPED_TEST_SUITE(LabelMapOfEachType, ElementTypes);

TYPED_TEST(LabelMapOfEachType, OneClassComesOutWhiteOnBlack) {
    const auto map = labelMap<TypeParam>();
    // With a class given the output has two values: 255 where the element equals 12, 0 elsewhere.
    // As a plain level in the range 0 to 18, 12 would give 170.
    const auto mask = cgImage(*map.array(), 0, 18, std::nullopt, std::nullopt, 12);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width(), 4);
    EXPECT_EQ(mask->height(), 4);
    const auto bytes = greyBytes(*mask);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], labelValues[i] == 12 ? 255 : 0) << i;
}

TYPED_TEST(LabelMapOfEachType, WithoutAClassEveryLabelIsAGreyLevelCutNotRounded) {
    const auto map = labelMap<TypeParam>();
    const auto raw = toRawBytes<TypeParam>(*map.array(), TypeParam(0), TypeParam(18), std::nullopt, std::nullopt);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->channels, 1);
    // Indexed by label: 12 * 255 / 18 = 170, 13 gives 184.17 and 17 gives 240.83, both cut.
    // Integers must reach the same bytes, which rules out dividing first: 255 / 18 cuts to 14, and
    // 12 * 14 is 168.
    const std::uint8_t level[18] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 170, 184, 0, 0, 0, 240};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(raw->bytes[i], level[labelValues[i]]) << i;
    EXPECT_NE(image(*map.array(), 0, 18, std::nullopt, std::nullopt), nullptr);
}

TEST(ModelOutput, HairMatteBytesAreTheValueTimes255Cut) {
    // The leading extent of 1 counts as a single channel, so the picture is grey.
    MultiArray<float> matte(Shape{1, 512, 512});
    const float values[] = {0.25f, 1.5f, -0.2f, NAN, 0.999f};
    for (int i = 0; i < 5; ++i) matte[i] = values[i];
    const auto picture = cgImage(*matte.array(), 0, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 512);
    EXPECT_EQ(picture->height(), 512);
    const cv::Mat row = picture->mat().row(0);
    // 0.25 * 255 = 63.75 is cut to 63 and 0.999 * 255 = 254.7 to 254; 1.5 is held at 255, -0.2 at
    // 0, and NaN becomes 0.
    const std::uint8_t expected[] = {63, 255, 0, 0, 254};
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t e = expected[i];
        EXPECT_EQ(row.at<cv::Vec4b>(0, i), cv::Vec4b(e, e, e, 255)) << i;
    }
}

TEST(ModelOutput, FloatRangeOfZeroWidthSplitsAtMin) {
    const auto values = [] {
        MultiArray<double> a(Shape{1, 3});
        a[0] = 0.5, a[1] = 1, a[2] = 2;
        return a;
    }();
    // With min equal to max the division is by zero, which floating point survives: below min
    // tends to minus infinity and gives 0, min itself is 0 / 0 and gives 0 as NaN does, above min
    // gives 255. Integer arrays stop the program here instead.
    const auto raw = toRawBytes<double>(*values.array(), 1, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->bytes, (std::vector<std::uint8_t>{0, 0, 255}));
}

TEST(ModelOutput, ThreeOrFourChannelsGiveRgba) {
    MultiArray<float> rgb(Shape{3, 2, 2}, 0.5f);
    const auto opaque = cgImage(*rgb.array(), 0, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(opaque);
    // 0.5 * 255 = 127.5 is cut to 127, and with no fourth channel the alpha is filled in as 255.
    EXPECT_EQ(opaque->mat().at<cv::Vec4b>(1, 1), cv::Vec4b(127, 127, 127, 255));

    MultiArray<float> rgba(Shape{4, 1, 2});
    // Pixel 0: (1, 0.2, 0, alpha 0.4); pixel 1: opaque green.
    rgba(0, 0, 0) = 1, rgba(1, 0, 0) = 0.2f, rgba(3, 0, 0) = 0.4f;
    rgba(1, 0, 1) = 1, rgba(3, 0, 1) = 1;
    const auto raw = toRawBytes<float>(*rgba.array(), 0, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->channels, 4);
    // Raw bytes keep the array's own values, so red stays 255 although alpha is only 0.4 * 255 =
    // 102.
    EXPECT_EQ(raw->bytes, (std::vector<std::uint8_t>{255, 51, 0, 102, 0, 255, 0, 255}));
    const auto picture = cgImage(*rgba.array(), 0, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(picture);
    // Colours are held at alpha, not multiplied by it: green stays 51, where multiplying would
    // give about 20.
    EXPECT_EQ(picture->mat().at<cv::Vec4b>(0, 0), cv::Vec4b(0, 51, 102, 102)) << "premultiplied: red held at alpha";
    EXPECT_EQ(picture->mat().at<cv::Vec4b>(0, 1), cv::Vec4b(0, 255, 0, 255));
}

TEST(ModelOutput, AChannelPicksOnePlaneAsGrey) {
    MultiArray<std::int32_t> planes(Shape{2, 2, 3});
    for (std::int64_t i = 0; i < 12; ++i) planes[i] = static_cast<std::int32_t>(i);
    // Plane 1 starts at element 1 * 2 * 3 = 6. The range 0 to 255 leaves integers unchanged, so
    // the bytes show directly which elements were read.
    const auto raw = toRawBytes<std::int32_t>(*planes.array(), 0, 255, 1, std::nullopt);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->bytes, (std::vector<std::uint8_t>{6, 7, 8, 9, 10, 11}));

    // Two dimensions ignore the channel.
    MultiArray<std::int32_t> flat(Shape{2, 2}, 255);
    const auto ignored = toRawBytes<std::int32_t>(*flat.array(), 0, 255, 7, std::nullopt);
    ASSERT_TRUE(ignored);
    EXPECT_EQ(ignored->bytes, (std::vector<std::uint8_t>(4, 255)));
}

TEST(ModelOutput, AxesChooseChannelsRowsAndColumns) {
    // Channels last: [h 1, w 2, 3].
    MultiArray<float> last(Shape{1, 2, 3});
    for (std::int64_t i = 0; i < 6; ++i) last[i] = static_cast<float>(i) / 5;
    // The axes name the channel, row and column dimension in that order. Pixel 0 therefore takes
    // elements 0, 1 and 2, which are steps of 1/5 and so of 51, followed by an alpha of 255.
    const auto raw = toRawBytes<float>(*last.array(), 0, 1, std::nullopt, Axes{2, 0, 1});
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->width, 2);
    EXPECT_EQ(raw->height, 1);
    EXPECT_EQ(raw->bytes, (std::vector<std::uint8_t>{0, 51, 102, 255, 153, 204, 255, 255}));

    // Four dimensions without axes: [1, 1, h, w] reads as h wide and 1 high, [0, 0, x, 0].
    MultiArray<float> four(Shape{1, 1, 3, 2});
    for (std::int64_t i = 0; i < 6; ++i) four[i] = static_cast<float>(i);
    // Element [0, 0, x, 0] lies at storage position 2 * x, hence 0, 2, 4; the odd positions are
    // never read.
    const auto strip = toRawBytes<float>(*four.array(), 0, 255, std::nullopt, std::nullopt);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->width, 3);
    EXPECT_EQ(strip->height, 1);
    EXPECT_EQ(strip->bytes, (std::vector<std::uint8_t>{0, 2, 4}));
}

TEST(ModelOutput, BadShapesAxesAndChannelsAreReported) {
    // Must exist before the failing calls, as it collects the lines they print.
    const core::ConsoleCapture console;
    const MultiArray<float> line(Shape{5});
    const MultiArray<float> two(Shape{2, 3, 4});
    const MultiArray<float> three(Shape{3, 2, 2});
    EXPECT_FALSE(cgImage(*line.array(), 0, 1, std::nullopt, std::nullopt));
    EXPECT_FALSE(cgImage(*three.array(), 0, 1, std::nullopt, Axes{0, 1, 3}));
    EXPECT_FALSE(cgImage(*two.array(), 0, 1, std::nullopt, std::nullopt));
    EXPECT_FALSE(cgImage(*two.array(), 0, 1, -1, std::nullopt)) << "-1 means no channel";
    EXPECT_FALSE(cgImage(*two.array(), 0, 1, 2, std::nullopt));
    // Repeated axes that would read past the elements count as invalid.
    EXPECT_FALSE(cgImage(*three.array(), 0, 1, std::nullopt, Axes{0, 0, 0}));
    // One line per failed call, in call order; the third and fourth are equal because -1 behaves
    // like no channel.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                   "Cannot convert MLMultiArray of shape [5] to image",
                                   "Invalid axes (0, 1, 3) for shape [3, 2, 2]",
                                   "Expected channel dimension to have 1, 3, or 4 channels, got 2",
                                   "Expected channel dimension to have 1, 3, or 4 channels, got 2",
                                   "Channel must be -1, or between 0 and 1",
                                   "Invalid axes (0, 0, 0) for shape [3, 2, 2]",
                               }));
    EXPECT_TRUE(cgImage(*two.array(), 0, 1, 1, std::nullopt)) << "channel 1 of two is the grey plane 1";
}

TEST(ModelOutput, CreatesAnRgbPictureFromThreeFloatPlanes) {
    MultiArray<float> planes(Shape{3, 2, 3}, -1.0f);
    for (std::int64_t i = 0; i < 6; ++i) planes[i] = 3.0f;  // plane 0 at max
    planes(1, 1, 2) = 1.0f;                                // halfway in plane 1
    // The range is -1 to 3, so 1 maps to (1 + 1) * 255 / 4 = 127.5. This path rounds it to 128,
    // whereas the conversions above cut.
    const auto picture = createUIImage(*planes.array(), -1, 3);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), (core::Size2D{3, 2}));
    EXPECT_EQ(picture->pixels()->mat().at<cv::Vec4b>(0, 0), cv::Vec4b(0, 0, 255, 255)) << "red";
    EXPECT_EQ(picture->pixels()->mat().at<cv::Vec4b>(1, 2), cv::Vec4b(0, 128, 255, 255)) << "rounded";

    EXPECT_FALSE(createCGImage(*MultiArray<float>(Shape{2, 2, 3}).array(), 0, 1)) << "only two planes";
    // Two dimensions are refused here, though cgImage accepts them as grey.
    EXPECT_FALSE(createCGImage(*MultiArray<float>(Shape{3, 4}).array(), 0, 1));
}

TEST_F(ConversionsDeath, ProgrammingErrorsStopTheProgram) {
    const auto ints = labelMap<std::int32_t>();
    // The bounds must become 32-bit integers for an integer array, so a range of zero width, a
    // bound too large and NaN are each fatal.
    EXPECT_DEATH(cgImage(*ints.array(), 5, 5, std::nullopt, std::nullopt), "Division by zero");
    EXPECT_DEATH(cgImage(*ints.array(), 0, 1e10, std::nullopt, std::nullopt), "not a 32-bit integer");
    EXPECT_DEATH(cgImage(*ints.array(), NAN, 18, std::nullopt, std::nullopt), "not a 32-bit integer");
    EXPECT_DEATH(cgImage(*ints.array(), 0, 18, std::nullopt, std::nullopt, 1ll << 33), "does not fit in 32 bits");
    // The template type has to match the stored one; elements are not converted on the way.
    EXPECT_DEATH(toRawBytes<float>(*ints.array(), 0, 18, std::nullopt, std::nullopt), "Element type does not match");
}

}  // namespace
}  // namespace pellix
