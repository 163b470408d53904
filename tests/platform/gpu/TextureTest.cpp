#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/gpu/PixelMemory.hpp"
#include "platform/gpu/Texture.hpp"
#include "tests/support/Processes.hpp"

using namespace pellix::gpu;

namespace {

bool allZero(const std::uint8_t* bytes, std::size_t count) {
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// A texture that starts transparent black does so even when textures of its size written all
// over (the kind whose memory is kept for reuse) were let go just before.
TEST(Texture, ZeroedTexturesStayZeroedAfterReusedOnesOfTheirSize) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{1280, 886}, {16, 16}, {2048, 1400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        for (int round = 0; round < 3; ++round) {
            Texture written({c.width, c.height, PixelFormat::bgra8Unorm, usageShaderRead, false});
            std::memset(written.data(), 0xA5, written.bytesPerRow() * written.height());
        }
        Texture fresh({c.width, c.height});
        EXPECT_TRUE(allZero(fresh.data(), fresh.bytesPerRow() * fresh.height()));
    }
}

// Memory kept for reuse is handed out once: two textures taken together never share it.
TEST(Texture, KeptPixelMemoryIsHandedOutOnce) {
    constexpr std::size_t bytes = 1 << 20;
    std::uint8_t* first = pixel_memory::take(bytes, false);
    std::uint8_t* second = pixel_memory::take(bytes, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    pixel_memory::release(first, bytes);
    pixel_memory::release(second, bytes);
    std::uint8_t* again = pixel_memory::take(bytes, false);
    std::uint8_t* another = pixel_memory::take(bytes, false);
    std::uint8_t* zeroed = pixel_memory::take(bytes, true);
    EXPECT_NE(again, another);
    EXPECT_TRUE(zeroed != again && zeroed != another);
    EXPECT_TRUE(allZero(zeroed, bytes));
    for (std::uint8_t* memory : {again, another, zeroed}) pixel_memory::release(memory, bytes);
}

}  // namespace

namespace {

// 0 when a texture whose memory the system refuses is an exception its maker can catch.
int textureWithoutMemory() {
    if (!pellix::test::limitAddressSpaceTo(16 << 20)) return 2;
    try {
        Texture refused({16384, 16384});
        return 3;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace

// Memory refused (a tight `ulimit -v`) stops the work that needed it, not the whole process.
TEST(Texture, MemoryRefusedIsAnExceptionItsMakerCanCatch) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers map their own memory, which a limit on the address space breaks";
#endif
    EXPECT_EXIT(std::exit(textureWithoutMemory()), ::testing::ExitedWithCode(0), "");
}
