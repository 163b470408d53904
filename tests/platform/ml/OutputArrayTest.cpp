/*
 * Checks that an array starts zeroed with row-major strides and the right byte count, hands out
 * typed elements only as the type it was made with, and refuses shapes and types it cannot hold.
 */
#include "platform/ml/OutputArray.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace pellix::ml {
namespace {

TEST(OutputArrayTest, HoldsZeroedRowMajorElementsOfItsType) {
    struct Case {
        std::vector<std::int64_t> shape;
        ElementType type;
        // Counted in elements, not bytes: for {1, 2, 512, 512} a plane is 512 * 512 = 262144 apart
        // and a batch twice that.
        std::vector<std::int64_t> strides;
        std::size_t bytes;
    };
    const Case cases[] = {
        {{1, 512, 512}, ElementType::int32, {262144, 512, 1}, 4 * 262144},
        {{1, 2, 512, 512}, ElementType::float32, {524288, 262144, 512, 1}, 4 * 524288},
        {{513, 513}, ElementType::float64, {513, 1}, 8 * 513 * 513},
        {{7}, ElementType::int32, {1}, 28},
    };
    for (const Case& c : cases) {
        auto array = OutputArray::create(c.shape, c.type);
        ASSERT_TRUE(array) << array.error();
        EXPECT_EQ(array->shape(), c.shape);
        EXPECT_EQ(array->strides(), c.strides);
        EXPECT_EQ(array->type(), c.type);
        EXPECT_EQ(array->byteCount(), c.bytes);
        const auto* bytes = static_cast<const unsigned char*>(array->data());
        EXPECT_TRUE(std::all_of(bytes, bytes + c.bytes, [](unsigned char b) { return b == 0; }));
    }
}

TEST(OutputArrayTest, ElementsAreOnlyReadAsTheirOwnType) {
    auto array = OutputArray::create({2, 3}, ElementType::float32).value();
    EXPECT_EQ(array.elements<float>().size(), 6u);
    // A wrong type gives an empty view, not an error.
    EXPECT_TRUE(array.elements<std::int32_t>().empty());
    EXPECT_TRUE(array.elements<double>().empty());
    // Written through the view and read back through `data`: both show the same memory.
    array.elements<float>()[5] = 0.25f;
    EXPECT_EQ(static_cast<const float*>(array.data())[5], 0.25f);
}

TEST(OutputArrayTest, RefusesShapesItCannotHold) {
    // The last shape asks for 2^60 elements of 4 bytes, 2^62 in all: a number that fits 64 bits
    // but no memory.
    const std::vector<std::vector<std::int64_t>> shapes = {{}, {0}, {512, -1}, {1 << 20, 1 << 20, 1 << 20}};
    for (const auto& shape : shapes) EXPECT_FALSE(OutputArray::create(shape, ElementType::int32)) << shape.size();
    EXPECT_FALSE(OutputArray::create({2}, static_cast<ElementType>(7)));
}

}  // namespace
}  // namespace pellix::ml
