#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

#include "platform/core/FreedMemory.hpp"

namespace {

// A photo-sized block comes from the heap rather than a mapping of its own, and the heap keeps it
// once freed: the next picture of its size touches no new pages.
TEST(FreedMemory, APhotoSizedBlockFreedStaysWithTheProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring an allocator of their own";
#endif
    pellix::core::keepFreedMemory();
    constexpr std::size_t bytes = 1280 * 886 * 4;
    const struct mallinfo2 before = mallinfo2();
    auto* block = static_cast<volatile char*>(std::malloc(bytes));
    ASSERT_NE(block, nullptr);
    block[0] = 1;
    block[bytes - 1] = 1;
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblkhd, before.hblkhd);  // no mapping of its own
    std::free(const_cast<char*>(block));
    EXPECT_GE(mallinfo2().arena, held.arena);
}

}  // namespace
