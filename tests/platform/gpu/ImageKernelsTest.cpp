/*
 * Runs image kernels and texture copies on tiny textures and compares single bytes of the results
 * with values counted by hand. The sources hold one flat value, sometimes with a patch of another,
 * so an expected pixel follows from what the kernel's window covers. Work is encoded into a
 * command buffer and takes effect at commit(), and the pixels are read from the texture's memory
 * as soon as that returns.
 */
#include <gtest/gtest.h>

#include "platform/gpu/Device.hpp"
#include "platform/gpu/ImageKernels.hpp"

using namespace pellix::gpu;

namespace {

TexturePtr filled(int w, int h, std::uint8_t value) {
    auto t = Device::systemDefault()->newTexture({w, h});
    std::memset(t->data(), value, t->bytesPerRow() * h);
    return t;
}

// One byte stands for the whole pixel, because the sources here hold the same value in all four
// channels.
std::uint8_t at(const TexturePtr& t, int x, int y) { return t->row(y)[4 * x]; }

template <class Encode>
TexturePtr run(const TexturePtr& source, Encode encode) {
    auto destination = Device::systemDefault()->newTexture({source->width(), source->height()});
    auto buffer = Device::systemDefault()->newCommandQueue()->commandBuffer();
    // The kernels the tests pass in are temporaries that are gone before commit(), so what they
    // encode must not depend on them.
    encode(*buffer, source, destination);
    buffer->commit();
    return destination;
}

}  // namespace

TEST(ImageKernels, MedianAndErosionReadZeroOutsideTheTexture) {
    auto white = filled(6, 5, 255);
    auto median = run(white, [](CommandBuffer& b, auto s, auto d) { MedianKernel(3).encode(b, s, d); });
    // The median is the fifth of nine sorted values, so five zeros make it 0 while three leave it
    // at 255.
    EXPECT_EQ(at(median, 0, 0), 0);    // corner: five of nine outside
    EXPECT_EQ(at(median, 2, 0), 255);  // edge: three of nine outside
    EXPECT_EQ(at(median, 2, 2), 255);
    auto eroded = run(white, [](CommandBuffer& b, auto s, auto d) {
        MorphologyKernel(Morphology::erode, 3, 3).encode(b, s, d);
    });
    // Erosion takes the minimum, so a single outside pixel in the window is enough for 0.
    EXPECT_EQ(at(eroded, 0, 2), 0);
    EXPECT_EQ(at(eroded, 5, 4), 0);
    EXPECT_EQ(at(eroded, 2, 2), 255);
}

TEST(ImageKernels, DilationGrowsByTheKernelSide) {
    auto dot = filled(9, 9, 0);
    std::memset(dot->row(4) + 4 * 4, 255, 4);
    // A side of 5 reaches two pixels each way from the dot at (4, 4), to columns and rows 2 to 6.
    auto grown = run(dot, [](CommandBuffer& b, auto s, auto d) {
        MorphologyKernel(Morphology::dilate, 5, 5).encode(b, s, d);
    });
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(at(grown, x, y), (std::abs(x - 4) <= 2 && std::abs(y - 4) <= 2) ? 255 : 0) << x << "," << y;
}

TEST(ImageKernels, GaussianBlurRepeatsTheEdgeAndWorksInPlace) {
    auto grey = filled(16, 8, 200);
    auto buffer = Device::systemDefault()->newCommandQueue()->commandBuffer();
    GaussianBlurKernel(3.0f).encodeInPlace(*buffer, grey);
    buffer->commit();
    EXPECT_NEAR(at(grey, 0, 0), 200, 1);  // with zeros outside the corner would darken
    auto half = filled(16, 8, 0);
    // 32 bytes are eight pixels: columns 0 to 7 stay black and 8 to 15 turn white.
    for (int y = 0; y < 8; ++y) std::memset(half->row(y) + 32, 255, 32);
    auto blurred = run(half, [](CommandBuffer& b, auto s, auto d) { GaussianBlurKernel(2.0f).encode(b, s, d); });
    EXPECT_GT(at(blurred, 7, 4), 30);
    EXPECT_LT(at(blurred, 8, 4), 225);
}

TEST(ImageKernels, BlitCopiesAWholeTextureInOrderWithOtherWork) {
    auto source = filled(4, 4, 77);
    auto copy = filled(4, 4, 0);
    auto buffer = Device::systemDefault()->newCommandQueue()->commandBuffer();
    auto blit = buffer->blitCommandEncoder();
    blit->copyFromTexture(source, copy);
    blit->endEncoding();
    // The dilation reads what the blit writes and overwrites what the blit reads. Run first, it
    // would spread the zeros of the copy into the source, and both checks for 77 would fail.
    MorphologyKernel(Morphology::dilate, 3, 3).encode(*buffer, copy, source);
    EXPECT_EQ(at(copy, 1, 1), 0);
    buffer->commit();
    EXPECT_EQ(at(copy, 3, 3), 77);
    EXPECT_EQ(at(source, 0, 0), 77);
}

// A region's copy takes the region's pixels (the part inside the textures) and leaves the rest.
TEST(ImageKernels, BlitCopiesARegionAndLeavesTheRest) {
    // On 6 x 5 textures, the region at (4, 3) keeps only columns 4 to 5 and rows 3 to 4, the one
    // at (-2, -1) only pixel (0, 0), and the one at column 6 nothing.
    const struct {
        Region region;
        int x0, y0, x1, y1;  // the pixels copied
    } cases[] = {
        {{1, 2, 3, 2}, 1, 2, 4, 4},
        {{4, 3, 10, 10}, 4, 3, 6, 5},
        {{-2, -1, 3, 2}, 0, 0, 1, 1},
        {{6, 0, 2, 2}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.region.x << "," << c.region.y << " " << c.region.width << "x"
                                        << c.region.height);
        auto source = filled(6, 5, 77);
        auto copy = filled(6, 5, 0);
        auto buffer = Device::systemDefault()->newCommandQueue()->commandBuffer();
        auto blit = buffer->blitCommandEncoder();
        blit->copyFromTexture(source, copy, c.region);
        blit->endEncoding();
        buffer->commit();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(at(copy, x, y), x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1 ? 77 : 0) << x << "," << y;
    }
}
