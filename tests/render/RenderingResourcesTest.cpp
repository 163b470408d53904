/*
 * Checks the path from picture to texture and back, the clears and draws that run on the shared
 * resources, and what happens when a shader function is absent. Pictures made by the block helper
 * go in through the shared RenderingResources, a shader draws or clears, and the result is read
 * back as a bitmap for byte comparison. Pixels are four bytes with blue first, which is why the
 * indices below pick byte 0 for blue and byte 3 for alpha. The shared resources live as long as
 * the process, so the two tests that swap the shader library do so in a child process.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gpu/Device.hpp"
#include "render/MetalShader.hpp"
#include "render/Point.hpp"
#include "render/RenderingResources.hpp"
#include "render/TextureDrawShader_Metal.hpp"
#include "resources/shaders/DefaultLibrary.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using img::Orientation;

namespace {

// Blocks of one colour each, 4 × 4 pixels, so resampling keeps each block's centre colour.
img::Bitmap blocks(int columns, int rows, int block) {
    img::Bitmap b(columns * block, rows * block);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            // Integer division gives the block a pixel belongs to. With blocks of 12, pixel (30,
            // 15) is in block (2, 1) and gets the bytes 90, 65, 51, 255. The casts keep one byte,
            // so colours stay distinct only for small grids: 40 * bx + 10 passes 255 from column 7
            // on.
            const int bx = x / block, by = y / block;
            std::uint8_t* p = b.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(40 * bx + 10);
            p[1] = static_cast<std::uint8_t>(60 * by + 5);
            p[2] = static_cast<std::uint8_t>(17 * (bx + by));
            p[3] = 255;
        }
    return b;
}

// The sizes are compared first because the loop reads b with a's dimensions. Going row by row
// compares only the width * 4 bytes of pixels and assumes nothing about how one row follows
// another in memory.
bool samePixels(const img::Bitmap& a, const img::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), a.width() * 4) != 0) return false;
    return true;
}

img::Bitmap textureBitmap(const gpu::TexturePtr& t) {
    // The image returned by imageFrom is a temporary that ends with this statement, so the clone
    // gives the bitmap pixels of its own.
    return img::Bitmap(RenderingResources::shared().imageFrom(t)->pixels()->mat().clone());
}

const Orientation allOrientations[] = {Orientation::up,         Orientation::down,         Orientation::left,
                                       Orientation::right,      Orientation::upMirrored,   Orientation::downMirrored,
                                       Orientation::leftMirrored, Orientation::rightMirrored};

}  // namespace

TEST(RenderingResources, PicturesBecomeUprightTexturesOfTheirPointSize) {
    auto& r = RenderingResources::shared();
    const img::Bitmap stored = blocks(3, 2, 12);  // 36 × 24 pixels
    // Scale is pixels per point: the 36 × 24 picture becomes a texture of 36 × 24, 18 × 12 or 12 ×
    // 8. Orientations that turn the picture by a quarter swap the sides, so the expected size
    // comes from the image and not from the stored bitmap.
    for (const double scale : {1.0, 2.0, 3.0})
        for (const Orientation o : allOrientations) {
            auto image = img::Image::make(stored, scale, o);
            auto texture = r.getTextureFrom(image);
            ASSERT_NE(texture, nullptr);
            const img::Bitmap expected = image->uprightBitmap();
            const int w = static_cast<int>(std::floor(image->size().width));
            const int h = static_cast<int>(std::floor(image->size().height));
            // These stop the test on a wrong size, since the loops below index rows of the
            // read-back bitmap by positions worked out from the expected one.
            ASSERT_EQ(texture->width(), w) << scale;
            ASSERT_EQ(texture->height(), h) << scale;
            const img::Bitmap got = textureBitmap(texture);
            // With one pixel per point nothing is resampled, so the match must be exact.
            if (scale == 1.0) {
                EXPECT_TRUE(samePixels(got, expected)) << static_cast<int>(o);
                continue;
            }
            // Each block's centre keeps its colour after resampling.
            for (int by = 0; by < expected.height() / 12; ++by)
                for (int bx = 0; bx < expected.width() / 12; ++bx) {
                    const std::uint8_t* e = expected.row(by * 12 + 6) + 4 * (bx * 12 + 6);
                    // Maps a block's centre to the smaller texture. For block 1 the centre 18
                    // lands on 9 at scale 2 and on 6 at scale 3, where a block is only 4 pixels
                    // wide; the tolerance of 2 covers rounding in the resampling.
                    const int gx = static_cast<int>((bx * 12 + 6) / scale), gy = static_cast<int>((by * 12 + 6) / scale);
                    const std::uint8_t* g = got.row(gy) + 4 * gx;
                    for (int k = 0; k < 4; ++k) EXPECT_NEAR(g[k], e[k], 2) << scale << " " << static_cast<int>(o);
                }
        }
}

TEST(RenderingResources, FractionalPointSizesAreFloored) {
    auto image = img::Image::make(blocks(1, 1, 5), 2.0);  // 2.5 × 2.5 points
    auto texture = RenderingResources::shared().getTextureFrom(image);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 2);
}

TEST(RenderingResources, PictureToTextureToPictureKeepsEveryPixelOfTheRealPortrait) {
    auto portrait = img::Image::load(test::dataPath("portrait.png"));
    ASSERT_TRUE(portrait) << portrait.error();
    auto texture = RenderingResources::shared().getTextureFrom(*portrait);
    ASSERT_NE(texture, nullptr);
    // The comparison is with the stored pixels, not an upright copy, so it relies on the portrait
    // loading upright and with one pixel per point.
    EXPECT_TRUE(samePixels(textureBitmap(texture), *(*portrait)->pixels()));
}

TEST(RenderingResources, NoPixelsNoTexture) {
    auto& r = RenderingResources::shared();
    // Both a null image and an image over an empty bitmap give a null texture, and the overload
    // that takes a texture cache treats null the same way.
    EXPECT_EQ(r.getTextureFrom(nullptr), nullptr);
    EXPECT_EQ(r.getTextureFrom(img::Image::make(img::Bitmap())), nullptr);
    EXPECT_EQ(r.getTextureFrom(nullptr, *r.metalTextureCacheRef), nullptr);
}

TEST(RenderingResources, ClearingLeavesTransparentBlackAndWaitsForTheCallersCommit) {
    auto& r = RenderingResources::shared();
    auto texture = r.getTextureOf({5, 3});
    r.clearTextureWithTexture(texture, {1, 0.5f, 0, 1});
    // Row 2, byte 4 * 4 + 2 is the red of the last pixel in the 5 × 3 texture. Without a buffer
    // argument the clear has already taken effect here.
    EXPECT_EQ(texture->row(2)[4 * 4 + 2], 255);
    auto buffer = r.commandQueue->commandBuffer();
    // Given a buffer, the clear is only encoded into it, and the caller decides when it runs. The
    // red byte therefore stays 255 until the commit.
    r.clearTextureWithTexture(texture, {0, 0, 0, 0}, buffer);
    EXPECT_EQ(texture->row(2)[4 * 4 + 2], 255) << "encoded, not yet committed";
    buffer->commit();
    const img::Bitmap cleared = textureBitmap(texture);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 20; ++i) EXPECT_EQ(cleared.row(y)[i], 0);
}

TEST(RenderingResources, StandardQuadAndVertexFunctions) {
    auto& r = RenderingResources::shared();
    // Four corners of two floats take 32 bytes. The lengths are asserted before the contents are
    // read, because the vectors below copy eight floats from each buffer.
    ASSERT_EQ(r.standardVertexBuffer->length(), 32u);
    ASSERT_EQ(r.standardTextureBuffer->length(), 32u);
    const float* q = static_cast<const float*>(r.standardVertexBuffer->contents());
    const float* t = static_cast<const float*>(r.standardTextureBuffer->contents());
    // The corners run bottom left, bottom right, top left, top right, the order of a triangle
    // strip. Texture rows count from the top while clip space points up, so the corner (-1, -1)
    // pairs with the texture coordinate (0, 1).
    EXPECT_EQ(std::vector<float>(q, q + 8), (std::vector<float>{-1, -1, 1, -1, -1, 1, 1, 1}));
    EXPECT_EQ(std::vector<float>(t, t + 8), (std::vector<float>{0, 1, 1, 1, 0, 0, 1, 0}));
    EXPECT_NE(r.standardVertexFunction, nullptr);
    EXPECT_NE(r.standardTransformVertexFunction, nullptr);
}

TEST(TextureDrawShader, ADrawReadsWhatAnEarlierUnwaitedDrawWrote) {
    auto& r = RenderingResources::shared();
    auto drawer = MetalShader::make<TextureDrawShader_Metal>();
    auto source = r.getTextureFrom(img::Image::make(blocks(2, 2, 4)));
    auto middle = r.getTextureOf({8, 8});
    auto last = r.getTextureOf({8, 8});
    drawer->drawWithTexture(source, middle);
    // The first draw's target is this draw's source, and nothing waits in between. The blocks
    // reach the last texture only if the two draws take effect in the order they were issued.
    drawer->drawWithTexture(middle, last);
    EXPECT_TRUE(samePixels(textureBitmap(last), blocks(2, 2, 4)));
}

TEST(TextureDrawShader, AbsentSourceOrTargetDrawsNothing) {
    auto& r = RenderingResources::shared();
    auto drawer = MetalShader::make<TextureDrawShader_Metal>();
    auto target = r.getTextureOf({4, 4});
    // Green marks the target. A draw that went ahead would clear it to opaque black by default, so
    // the green byte of the last pixel still being 255 shows that neither call touched it.
    r.clearTextureWithTexture(target, {0, 1, 0, 1});
    drawer->drawWithTexture(nullptr, target);
    drawer->drawWithTexture(target, nullptr);
    EXPECT_EQ(textureBitmap(target).row(3)[4 * 3 + 1], 255);
}

TEST(TextureDrawShader, StretchesToTheTargetAndClearsWhatPartialGeometryLeaves) {
    auto& r = RenderingResources::shared();
    auto drawer = MetalShader::make<TextureDrawShader_Metal>();
    auto source = r.getTextureFrom(img::Image::make(blocks(2, 1, 1)));  // two pixels
    auto target = r.getTextureOf({8, 4});
    drawer->drawWithTexture(source, target);
    const img::Bitmap stretched = textureBitmap(target);
    // The source pixels have blue 10 and 40 + 10 = 50. Only the outermost columns are checked, as
    // those near the middle may mix both.
    EXPECT_EQ(stretched.row(2)[0], 10);       // left block's blue
    EXPECT_EQ(stretched.row(2)[4 * 7], 50);   // right block's blue
    // Top half of clip space only: the bottom is the clear colour (opaque black by default).
    const std::vector<float> top = {-1, 0, 1, 0, -1, 1, 1, 1};
    drawer->drawWithTexture(source, target, nullptr, top, std::nullopt);
    const img::Bitmap half = textureBitmap(target);
    EXPECT_EQ(half.row(0)[3], 255);
    // Row 3 of 4 lies in the lower half, which the geometry leaves out. It shows the clear colour
    // alone: blue 0 with alpha 255 here, and alpha 0 once a transparent clear colour is passed.
    EXPECT_EQ(half.row(3)[0], 0);
    EXPECT_EQ(half.row(3)[3], 255);
    drawer->drawWithTexture(source, target, nullptr, top, std::nullopt, {0, 0, 0, 0});
    EXPECT_EQ(textureBitmap(target).row(3)[3], 0);
}

TEST(TextureDrawShader, DrawingOnADrawablePresentsIt) {
    auto& r = RenderingResources::shared();
    auto layer = std::make_shared<gpu::DrawableLayer>();
    // The drawable takes its size from the layer, so this comes before nextDrawable.
    layer->setDrawableSize(4, 4);
    auto drawable = layer->nextDrawable();
    auto source = r.getTextureFrom(img::Image::make(blocks(1, 1, 4)));
    MetalShader::make<TextureDrawShader_Metal>()->drawWithTexture(source, r.getTextureOf({4, 4}), drawable);
    // The texture passed along with the drawable is a separate one. The presented texture is the
    // drawable's own, and finding blue 10 in it shows that the draw went there.
    ASSERT_EQ(layer->presentedTexture(), drawable->texture());
    EXPECT_EQ(layer->presentedTexture()->row(1)[4], 10);
}

TEST(MetalShader, OrthographicMatrixMapsTheSizeOntoClipSpace) {
    auto drawer = MetalShader::make<TextureDrawShader_Metal>();
    // The matrix scales x by 2 / 100 and y by 2 / 50 and then shifts both by -1, so 100 becomes 1
    // and 0 becomes -1. Since y is not flipped, the origin is the bottom left corner.
    const gpu::float4x4 m = drawer->mvpMatrix({100, 50});
    const gpu::float4 origin = m * gpu::float4{0, 0, 0, 1};
    const gpu::float4 corner = m * gpu::float4{100, 50, 0, 1};
    EXPECT_FLOAT_EQ(origin.x, -1);
    EXPECT_FLOAT_EQ(origin.y, -1);
    EXPECT_FLOAT_EQ(corner.x, 1);
    EXPECT_FLOAT_EQ(corner.y, 1);
}

TEST(Point, ConvertsAndMeasures) {
    const Point p(core::Point2D{0.1, 2.5});
    EXPECT_EQ(p.x, 0.1f);
    // 2.5 has an exact float form, so it survives the trip from double to float and back; 0.1 does
    // not, and is compared as a float above.
    EXPECT_EQ(p.cgPoint().y, 2.5);
    EXPECT_FLOAT_EQ(Point(0, 0).distance(Point(3, 4)), 5);
}

namespace {
gpu::ShaderLibraryPtr libraryWithout(const char* name) {
    auto library = shaders::makeDefaultLibrary();
    library->remove(name);
    return library;
}
}  // namespace

TEST(ShaderLibraryDeathTest, AMissingFunctionStopsTheFirstShaderThatNeedsIt) {
    // The threadsafe style starts the test program anew for the child. The shared resources are
    // not yet built there, so the provider set inside the statement is in place before anything
    // asks for the library, whichever tests ran earlier in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            gpu::Device::setDefaultLibraryProvider([] { return libraryWithout("basic_fragment"); });
            MetalShader::make<TextureDrawShader_Metal>();
        },
        "basic_fragment");
}

TEST(ShaderLibraryDeathTest, AMissingTransformFunctionAloneIsNotFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 when the transform function is null and the
    // standard vertex function is present, 1 otherwise. Making the shader in between shows that it
    // does not need the transform function.
    EXPECT_EXIT(
        {
            gpu::Device::setDefaultLibraryProvider([] { return libraryWithout("vertex_func_transform"); });
            auto& r = RenderingResources::shared();
            MetalShader::make<TextureDrawShader_Metal>();
            std::exit(r.standardTransformVertexFunction == nullptr && r.standardVertexFunction ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
