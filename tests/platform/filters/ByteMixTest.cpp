// The byte mix every blend uses: its wide paths give what one byte at a time gives, at any length
// and alignment.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/filters/ByteMix.hpp"

namespace pellix::filters {
namespace {

TEST(ByteMix, EveryLengthAndWeightMatchesTheByteRule) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> a(300), b(300), out(300);
    for (auto& v : a) v = static_cast<std::uint8_t>(random());
    for (auto& v : b) v = static_cast<std::uint8_t>(random());
    for (const int w : {0, 1, 77, 128, 255, 256})
        for (std::size_t offset : {0u, 3u})
            for (std::size_t bytes = 0; bytes + offset <= a.size(); bytes += 7) {
                mixBytes(out.data() + offset, a.data() + offset, b.data() + offset, bytes, w);
                for (std::size_t i = offset; i < offset + bytes; ++i)
                    ASSERT_EQ(out[i], (a[i] * (256 - w) + b[i] * w + 128) >> 8) << "w " << w << ", byte " << i << " of " << bytes;
            }
}

}  // namespace
}  // namespace pellix::filters
