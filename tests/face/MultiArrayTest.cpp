/*
 * Exercises MultiArray, a typed view made of a shape and strides over storage that its copies,
 * transposed views and reshaped views share. Most arrays are filled so that an element's value is
 * its storage position, which lets an expected value double as proof of the address that was read.
 * The byte and picture conversions add an offset, multiply by a scale and hold the result within 0
 * to 255. Unsuitable shapes for a conversion return an empty result, while misuse of indices,
 * axes, shapes or types ends the process and is checked in death tests.
 */
#include "face/MultiArray.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "platform/core/Console.hpp"

namespace pellix {
namespace {

using Shape = std::vector<std::int64_t>;

// Element i of the storage holds i.
template <class T>
MultiArray<T> counting(Shape shape) {
    MultiArray<T> array(std::move(shape));
    // Square brackets with one index walk the storage and ignore strides, so this works for any
    // shape, including an empty one with its single element.
    for (std::int64_t i = 0; i < array.array()->count(); ++i) array[i] = static_cast<T>(i);
    return array;
}

template <class T>
MultiArray<T> filled(Shape shape, std::initializer_list<T> values) {
    // Values go in storage order, last index fastest. Positions beyond the list keep the zero the
    // array starts with, and a list longer than the array would run into the index check.
    MultiArray<T> array(std::move(shape));
    std::int64_t i = 0;
    for (const T v : values) array[i++] = v;
    return array;
}

class MultiArrayDeath : public testing::Test {
protected:
    // Starts the binary anew for a death statement, so the child doesn't depend on the state of
    // threads a plain fork leaves behind.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

template <class T>
class MultiArrayOfEachType : public testing::Test {};
using ElementTypes = testing::Types<double, float, std::int32_t>;
TYPED_TEST_SUITE(MultiArrayOfEachType, ElementTypes);

TYPED_TEST(MultiArrayOfEachType, CreatesStorageOfItsTypeZeroedOrFilled) {
    using T = TypeParam;
    const MultiArray<T> zeroed(Shape{2, 3});
    EXPECT_EQ(zeroed.array()->dataType(), MultiArrayTypeTraits<T>::multiArrayDataType);
    // The view points straight at the storage's data; it holds no elements of its own.
    EXPECT_EQ(zeroed.pointer(), zeroed.array()->dataPointer());
    for (std::int64_t i = 0; i < 6; ++i) EXPECT_EQ(zeroed[i], T(0));

    const MultiArray<T> sevens(Shape{2, 3}, T(7));
    for (std::int64_t i = 0; i < 6; ++i) EXPECT_EQ(sevens[i], T(7));
}

TYPED_TEST(MultiArrayOfEachType, ConvertsToGreyAndRgbaBytes) {
    using T = TypeParam;
    const auto grey = filled<T>({2, 2}, {T(0), T(1), T(2), T(3)});
    // The offset is added before scaling: (0 + 1) * 50 = 50 up to (3 + 1) * 50 = 200. These
    // results are exact in all three element types, so one expected list serves them all.
    const auto bytes = grey.toRawBytesGray(T(1), T(50));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->bytes, (std::vector<std::uint8_t>{50, 100, 150, 200}));
    EXPECT_EQ(bytes->width, 2);
    EXPECT_EQ(bytes->height, 2);

    auto rgb = counting<T>({3, 2, 2});
    const auto rgba = rgb.toRawBytesRGBA(T(0), T(10));
    ASSERT_TRUE(rgba);
    // Four pixels of four bytes. It asserts, because the indexing below would run past a shorter
    // vector.
    ASSERT_EQ(rgba->bytes.size(), 16u);
    // Pixel (x 1, y 0): red element [0, 0, 1] = 1, green [1, 0, 1] = 5, blue [2, 0, 1] = 9.
    EXPECT_EQ(rgba->bytes[4], 10);
    EXPECT_EQ(rgba->bytes[5], 50);
    EXPECT_EQ(rgba->bytes[6], 90);
    // The array has no alpha plane, so each pixel's fourth byte is filled in as opaque.
    for (std::size_t i = 3; i < 16; i += 4) EXPECT_EQ(rgba->bytes[i], 255);
}

TEST(MultiArray, CountsTheProductOfTheShape) {
    EXPECT_EQ(MultiArray<float>(Shape{2, 3, 4}).count(), 24);
    // An empty shape has the empty product 1: a single element without dimensions, not an empty
    // array.
    EXPECT_EQ(MultiArray<float>(Shape{}).count(), 1);
    EXPECT_EQ(MultiArray<float>(Shape{5, 0}).count(), 0);
}

TEST(MultiArray, AddressesElementsThroughStridesWithMissingIndicesZero) {
    const auto array = counting<std::int32_t>({3, 4, 5});
    EXPECT_EQ(array.strides(), (Shape{20, 5, 1}));
    // The position is 1 * 20 + 2 * 5 + 3 = 33.
    EXPECT_EQ(array(1, 2, 3), 33);
    EXPECT_EQ(array(1, 2), 30) << "[i, j] reads [i, j, 0]";
    EXPECT_EQ(array.at({}), 0);
    EXPECT_EQ(array.at({2, 3, 4}), 59);
    EXPECT_EQ(array[5], 5);
}

TEST(MultiArray, TransposesByAxisOrderSharingTheStorage) {
    const auto source = counting<float>({3, 4, 5});
    // New dimension k takes its extent and stride from old dimension axes[k]. Old strides {20, 5,
    // 1} thus become {1, 20, 5}, and no element moves.
    const auto view = source.transposed({2, 0, 1});
    EXPECT_EQ(view.shape(), (Shape{5, 3, 4}));
    EXPECT_EQ(view.strides(), (Shape{1, 20, 5}));
    for (std::int64_t c = 0; c < 3; ++c)
        for (std::int64_t y = 0; y < 4; ++y)
            for (std::int64_t x = 0; x < 5; ++x) ASSERT_EQ(view(x, c, y), source(c, y, x));
    EXPECT_EQ(view[5], 5.0f) << "one index walks the storage, whatever the strides";

    // Writing works although the view is const: constness covers the view's shape and strides, not
    // the shared elements.
    view(4, 2, 3) = -1;
    EXPECT_EQ(source(2, 3, 4), -1.0f) << "a write through one view shows through the other";
    // Copying a MultiArray gives another view of the same elements, so it doesn't protect them
    // from later writes.
    const auto copy = source;
    EXPECT_EQ(copy.pointer(), source.pointer());
}

TEST(MultiArray, ARepeatedAxisRepeatsExtentAndStride) {
    const auto square = counting<double>({3, 3});
    // Both dimensions get stride 3, so (1, 1) reads position 3 + 3 = 6, not the 4 of the square's
    // diagonal. Creating such a view succeeds even though (2, 2) would lie at 12, outside the 9
    // elements.
    const auto diagonal = square.transposed({0, 0});
    EXPECT_EQ(diagonal.shape(), (Shape{3, 3}));
    EXPECT_EQ(diagonal.strides(), (Shape{3, 3}));
    EXPECT_EQ(diagonal(1, 1), 6.0);
}

TEST(MultiArray, ReshapesWithRowMajorStrides) {
    const auto source = counting<std::int32_t>({2, 3, 4});
    const auto flat = source.reshaped({6, 4});
    EXPECT_EQ(flat.shape(), (Shape{6, 4}));
    EXPECT_EQ(flat.strides(), (Shape{4, 1}));
    EXPECT_EQ(flat(5, 3), 23);
    EXPECT_EQ(source.reshaped({24}).strides(), (Shape{1}));
    // Reshaping a transposed view reads the storage in its own order.
    EXPECT_EQ(source.transposed({2, 1, 0}).reshaped({4, 6})(1, 0), 6);
}

TEST(MultiArray, DescribesNestedBracketsElevenElementsALine) {
    EXPECT_EQ(filled<std::int32_t>({2, 3}, {1, 2, 3, 4, 5, 6}).description(), "[[ 1, 2, 3 ],\n [ 4, 5, 6 ]]");
    // The break comes after the eleventh element, and the space after its comma stays before the
    // newline.
    EXPECT_EQ(counting<std::int32_t>({12}).description(), "[ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, \n  11 ]");
    EXPECT_EQ(counting<std::int32_t>({2, 1, 2}).description(), "[[[ 0, 1 ]],\n [[ 2, 3 ]]]");
    // Whole floats keep a ".0", and 0.1f prints in its short form, not with the digits of its
    // nearest binary value.
    EXPECT_EQ(filled<float>({3}, {0.5f, 1.0f, 0.1f}).description(), "[ 0.5, 1.0, 0.1 ]");
    EXPECT_EQ(filled<double>({2}, {1e20, NAN}).description(), "[ 1e+20, nan ]");
    EXPECT_EQ(MultiArray<float>(Shape{}, 2.0f).description(), "2.0");
}

TEST(MultiArray, GreyBytesFollowTheOffsetAndScaleRule) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> expected;
    };
    const auto floats = filled<float>({2, 2}, {0.5f, 1.2f, -0.1f, 1.0f});
    const auto ints = filled<std::int32_t>({1, 3}, {0, 1, 2});
    const auto odd = filled<double>({1, 4}, {NAN, INFINITY, -INFINITY, 254.99});
    // Floats: 0.5 * 255 = 127.5 is cut to 127, 1.2 and -0.1 are held at the ends. Integers: (2 +
    // 1) * 100 = 300 is held at 255. NaN gives 0 and the infinities give the two ends.
    const Case cases[] = {
        {"floatsCutNotRounded", floats.toRawBytesGray(0, 255)->bytes, {127, 255, 0, 255}},
        {"integersInIntegerArithmetic", ints.toRawBytesGray(1, 100)->bytes, {100, 200, 255}},
        {"nanAndInfinities", odd.toRawBytesGray(0, 1)->bytes, {0, 255, 0, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bytes, c.expected);
    }
}

TEST(MultiArray, ConversionsOfTheWrongShapeSayWhy) {
    const core::ConsoleCapture console;
    EXPECT_FALSE(MultiArray<float>(Shape{3, 4, 5}).toRawBytesGray(0, 1));
    EXPECT_FALSE(MultiArray<float>(Shape{3, 4}).toRawBytesRGBA(0, 1));
    // Exactly three planes are needed; a fourth is not taken as alpha.
    EXPECT_FALSE(MultiArray<float>(Shape{4, 2, 2}).toRawBytesRGBA(0, 1));
    EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                   "Expected a multi-array with 2 dimensions, got [3, 4, 5]",
                                   "Expected a multi-array with 3 dimensions, got [3, 4]",
                                   "Expected first dimension to have 3 channels, got 4",
                               }));
}

TEST(MultiArray, PicturesByDimensionCount) {
    // Captures the console to show that nothing is printed, unlike toRawBytesGray and
    // toRawBytesRGBA, which name the wrong shape.
    const core::ConsoleCapture console;
    EXPECT_FALSE(MultiArray<float>(Shape{5}).cgImage(0, 1));
    EXPECT_FALSE(MultiArray<float>(Shape{1, 3, 2, 2}).cgImage(0, 1));
    EXPECT_TRUE(console.lines().empty()) << "other dimension counts give no picture silently";

    const auto grey = filled<float>({2, 3}, {0, 0.5f, 1, 1, 1, 1}).image(0, 255);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->size(), (core::Size2D{3, 2}));
    EXPECT_EQ(grey->pixels()->mat().at<cv::Vec4b>(0, 1), cv::Vec4b(127, 127, 127, 255));

    // The planes hold red 0, green 1 and blue 2, which the scale turns into 0, 100 and 200.
    const auto colour = counting<float>({3, 1, 1}).cgImage(0, 100);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->mat().at<cv::Vec4b>(0, 0), cv::Vec4b(200, 100, 0, 255)) << "stored blue, green, red";
}

TEST(MultiArray, OnePlaneOfThreeAsGrey) {
    const auto planes = counting<std::int32_t>({3, 2, 4});
    // The channel comes first, then offset and scale. Row 1, column 3 of plane 1 is position 8 + 4
    // + 3 = 15.
    const auto plane = planes.cgImage(1, 0, 1);
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->width(), 4);
    EXPECT_EQ(plane->height(), 2);
    EXPECT_EQ(plane->mat().at<cv::Vec4b>(1, 3), cv::Vec4b(15, 15, 15, 255)) << "element [1, 1, 3]";
    EXPECT_NE(planes.image(2, 0, 1), nullptr);

    // The valid channels 0 to 2 follow from the first extent, so 3 and -1 are the nearest values
    // on either side.
    const core::ConsoleCapture console;
    EXPECT_FALSE(planes.cgImage(3, 0, 1));
    EXPECT_FALSE(planes.cgImage(-1, 0, 1));
    EXPECT_FALSE(MultiArray<float>(Shape{2, 2}).cgImage(0, 0, 1));
    EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                   "Channel must be between 0 and 2",
                                   "Channel must be between 0 and 2",
                                   "Expected a multi-array with 3 dimensions, got [2, 2]",
                               }));
}

TEST(MultiArray, ConvertsATransposedView) {
    const auto source = counting<std::int32_t>({2, 3});
    // The view is 3 high and 2 wide with strides {1, 3}, so row y reads positions y and y + 3.
    // Reading the storage straight through would give 0 to 5 in order.
    const auto bytes = source.transposed({1, 0}).toRawBytesGray(0, 1);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->bytes, (std::vector<std::uint8_t>{0, 3, 1, 4, 2, 5}));
    EXPECT_EQ(bytes->width, 2);
    EXPECT_EQ(bytes->height, 3);
}

TEST_F(MultiArrayDeath, ProgrammingErrorsStopTheProgram) {
    const auto array = counting<float>({2, 3, 4});
    EXPECT_DEATH(array.reshaped({5, 5}), "Cannot reshape .*\\[2, 3, 4\\].*\\[5, 5\\]");
    EXPECT_DEATH(array.reshaped({}), "empty shape");
    // The extents multiply to 24, the right count, so comparing counts alone would let them
    // through.
    EXPECT_DEATH(array.reshaped({-2, -12}), "negative extent");
    EXPECT_DEATH(array.transposed({0, 1}), "does not have 3 entries");
    EXPECT_DEATH(array.transposed({0, 1, 3}), "axis outside 0 to 2");
    EXPECT_DEATH(array.at({0, 0, 0, 0}), "More indices \\(4\\) than dimensions \\(3\\)");
    // The first stride is 12, so index 2 lands on position 24, one past the last element.
    EXPECT_DEATH(array(2, 0, 0), "outside the multi-array's storage");
    EXPECT_DEATH(array[24], "outside the multi-array's storage");
    // The first extent is 3, so the channel check passes; the furthest element, at (2 + 2 + 2) *
    // 20 = 120, exceeds the 60 stored.
    EXPECT_DEATH(counting<float>({3, 4, 5}).transposed({0, 0, 0}).toRawBytesRGBA(0, 1), "reaches outside its storage");
    EXPECT_DEATH(MultiArray<float>(Shape{2, -1}), "Negative extent");
    EXPECT_DEATH(MultiArray<double>(array.array()), "Element type does not match");
}

TEST_F(MultiArrayDeath, IntegerArithmeticOverflowStops) {
    const auto big = filled<std::int32_t>({1, 1}, {2147483647});
    // Adding the offset to the largest 32-bit integer overflows before the result can be held at
    // 255, so it stops instead of wrapping to a negative value.
    EXPECT_DEATH(big.toRawBytesGray(1, 1), "Arithmetic overflow");
    EXPECT_DEATH(MultiArrayTypeTraits<std::int32_t>::divide(1, 0), "Division by zero");
    EXPECT_DEATH(MultiArrayTypeTraits<std::int32_t>::fromInt64(1ll << 40), "does not fit in 32 bits");
}

TEST(MultiArrayStorage, RefusesShapesItCannotHold) {
    // Creating storage directly reports a bad shape through an empty result, whereas the
    // MultiArray constructor stops the program on one.
    EXPECT_FALSE(MultiArrayStorage::create({3, -1}, MultiArrayDataType::float32));
    // The product is 2^80, too large for a 64-bit count. The next shape's count and byte size
    // would fit in 64 bits, yet it is refused too.
    EXPECT_FALSE(MultiArrayStorage::create({1ll << 40, 1ll << 40}, MultiArrayDataType::float32));
    EXPECT_FALSE(MultiArrayStorage::create({1ll << 32}, MultiArrayDataType::float64));
    const auto ok = MultiArrayStorage::create({2, 0, 3}, MultiArrayDataType::int32);
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)->count(), 0);
    // Strides are products of the later extents, so the 0 in the middle makes only the first
    // stride 0.
    EXPECT_EQ((*ok)->strides(), (Shape{0, 3, 1}));
}

TEST(MultiArrayPictures, MakeAndReadBytePictures) {
    const std::vector<std::uint8_t> grey{0, 100, 200, 255};
    const auto fromGrey = fromByteArrayGray(grey, 2, 2);
    ASSERT_TRUE(fromGrey);
    EXPECT_EQ(fromGrey->mat().at<cv::Vec4b>(1, 0), cv::Vec4b(200, 200, 200, 255));
    EXPECT_FALSE(fromByteArrayGray(grey, 3, 2)) << "too few bytes";
    // A width of zero is refused although it needs no bytes at all.
    EXPECT_FALSE(fromByteArrayGray(grey, 0, 2));

    // Premultiplied RGBA round trip; a colour above its alpha is held at the alpha.
    const std::vector<std::uint8_t> rgba{10, 20, 30, 255, 50, 200, 0, 100};
    const auto picture = fromByteArrayRGBA(rgba, 2, 1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->mat().at<cv::Vec4b>(0, 0), cv::Vec4b(30, 20, 10, 255));
    // The second pixel's green of 200 comes back as its alpha, 100, so the round trip is exact
    // only for colours that don't exceed their alpha.
    EXPECT_EQ(toByteArrayRGBA(*picture), (std::vector<std::uint8_t>{10, 20, 30, 255, 50, 100, 0, 100}));
    EXPECT_FALSE(fromByteArrayRGBA(rgba, 2, 2));
    // An empty bitmap gives an empty vector, not a failure.
    EXPECT_TRUE(toByteArrayRGBA(img::Bitmap()).empty());
}

}  // namespace
}  // namespace pellix
