/*
 * Checks how a picture is cut into tiles of 64 × 64 pixels, kept, shared between captures and
 * written back. A texture is painted from the CPU, captured, restored into another texture, and
 * the bytes of both are compared. A capture may be given an earlier picture to share unchanged
 * tiles with, and a TileRegion that limits which tiles are read. Memory use is measured by the
 * bytes one picture holds that another does not.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/RenderingResources.hpp"
#include "render/TiledPicture.hpp"
#include "tests/render/BrushTestSupport.hpp"
#include "tests/support/Portrait.hpp"

using namespace pellix;

namespace {

RenderingResources& resources() { return RenderingResources::shared(); }

// The real portrait as a texture: 512 × 512, eight tiles a side.
gpu::TexturePtr portraitTexture() {
    auto texture = resources().getTextureFrom(test::portraitImage());
    // The upload is flushed before the texture is handed out, because the tests go on to change
    // its bytes directly with paint.
    resources().flushCommandQueue();
    return texture;
}

// Writes one value into all four channels of the region, so 0 erases to transparent. The source
// rows are packed without gaps, which makes the stride width * 4. The casts to size_t come first
// so that the product is not computed in int.
void paint(const gpu::TexturePtr& texture, gpu::Region region, std::uint8_t value) {
    std::vector<std::uint8_t> bytes(std::size_t(region.width) * region.height * 4, value);
    texture->replaceRegion(region, bytes.data(), std::size_t(region.width) * 4);
}

constexpr std::size_t kTileBytes = TiledPicture::tileSide * TiledPicture::tileSide * 4;

}  // namespace

TEST(TiledPicture, KeepsThePixelsOfPicturesWhoseSidesAreNotWholeTiles) {
    // The sizes cover a picture smaller than a tile, one that spills a single pixel into a second
    // column, and one of 3 × 3 tiles whose last column is 2 pixels wide and last row 1 high. The
    // differing last pixel shows that the cut-off tiles are kept in place.
    for (const core::Size2D size : {core::Size2D{1, 1}, {65, 3}, {130, 129}}) {
        auto texture = resources().getTextureOf(size);
        paint(texture, {0, 0, texture->width(), texture->height()}, 40);
        paint(texture, {texture->width() - 1, texture->height() - 1, 1, 1}, 200);  // the last pixel
        const auto picture = TiledPicture::capture(*texture);
        auto restored = resources().getTextureOf(size);
        picture->restore(restored);
        EXPECT_EQ(test::Pixels(restored).bytes(), test::Pixels(texture).bytes()) << size.width << " x " << size.height;
        const auto image = picture->image();
        ASSERT_EQ(image->size(), size);
        std::vector<std::uint8_t> imageBytes;
        // Rows are gathered one at a time into a packed array, the layout of the texture bytes
        // they are compared with.
        for (int y = 0; y < image->pixelHeight(); ++y)
            imageBytes.insert(imageBytes.end(), image->pixels()->row(y), image->pixels()->row(y) + image->pixelWidth() * 4);
        EXPECT_EQ(imageBytes, test::Pixels(texture).bytes());
    }
}

TEST(TiledPicture, SharesTheTilesAPictureDidNotChange) {
    const auto texture = portraitTexture();
    const auto before = TiledPicture::capture(*texture);
    // 512 / 64 = 8 tiles a side, so 64 tiles of 16384 bytes.
    EXPECT_EQ(before->bytesNotIn(nullptr), 64 * kTileBytes) << "a whole picture holds every tile";

    paint(texture, {100, 100, 40, 40}, 255);  // inside tiles (1, 1) to (2, 2)
    const auto after = TiledPicture::capture(*texture, before.get());
    // The painted square covers pixels 100 to 139 both ways. Tile 1 ends at 127, so the square
    // reaches into tiles 1 and 2 on each axis, four in all.
    EXPECT_EQ(after->bytesNotIn(before.get()), 4 * kTileBytes) << "only the changed tiles are new";
    EXPECT_EQ(after->bytesNotIn(after.get()), 0u);

    // Going back writes the changed tiles only, and gives the picture as it was.
    const auto original = portraitTexture();
    // The second argument says what the texture holds now, so tiles common to both pictures can be
    // skipped. It must match the texture's real content, or stale tiles would remain.
    before->restore(texture, after);
    EXPECT_EQ(test::Pixels(texture).bytes(), test::Pixels(original).bytes());
}

TEST(TiledPicture, EmptyTilesHoldNoMemory) {
    auto mask = resources().getTextureOf({512, 512});
    EXPECT_EQ(TiledPicture::capture(*mask)->bytesNotIn(nullptr), 0u);
    paint(mask, {500, 10, 12, 12}, 255);
    const auto stroked = TiledPicture::capture(*mask);
    // The stroke covers x 500 to 511 and y 10 to 21, all inside the last tile of the first row, so
    // one tile is stored.
    EXPECT_EQ(stroked->bytesNotIn(nullptr), kTileBytes);
    auto restored = resources().getTextureOf({512, 512});
    // The target starts out full of nines; a restore that merely skipped the empty tiles would
    // leave them behind.
    paint(restored, {0, 0, 512, 512}, 9);
    stroked->restore(restored);
    EXPECT_EQ(test::Pixels(restored).bytes(), test::Pixels(mask).bytes()) << "empty tiles are written as zeros";
}

TEST(TiledPicture, ARestoreIntoATextureOfAnotherSizeChangesNothing) {
    const auto picture = TiledPicture::capture(*portraitTexture());
    auto other = resources().getTextureOf({64, 64});
    paint(other, {0, 0, 64, 64}, 7);
    picture->restore(other);
    EXPECT_EQ(test::Pixels(other).blue(3, 3), 7);
    EXPECT_EQ(TiledPicture::capture(img::Image::make(img::Bitmap())), nullptr) << "a picture without pixels";
}

TEST(TiledPicture, AKnownOccupiedRegionIsAllThatIsRead) {
    auto mask = resources().getTextureOf({300, 200});
    paint(mask, {130, 70, 20, 20}, 200);
    const auto whole = TiledPicture::capture(*mask);
    TileRegion stroked(300, 200);
    // The hint spans x 120 to 160 and y 60 to 100, which touches four tiles, though the paint lies
    // in just one. The capture keeps only the tile that has content, so its occupied region is
    // narrower than the hint.
    stroked.add({{120, 60}, {40, 40}});
    const auto hinted = TiledPicture::capture(*mask, nullptr, &stroked);
    auto restored = resources().getTextureOf({300, 200});
    hinted->restore(restored);
    EXPECT_EQ(test::Pixels(restored).bytes(), test::Pixels(mask).bytes());
    EXPECT_EQ(hinted->bytesNotIn(nullptr), whole->bytesNotIn(nullptr));
    EXPECT_EQ(hinted->occupied().rowSpans(), (std::vector<core::Rect2D>{{{128, 64}, {64, 64}}})) << "the tile painted";
    const TileRegion nothing(300, 200);
    // The mask is painted, yet an empty hint yields an empty picture: pixels outside the hint are
    // not looked at, so a caller has to pass a region that covers all the paint.
    EXPECT_TRUE(TiledPicture::capture(*mask, nullptr, &nothing)->occupied().isEmpty());
}

TEST(TileRegion, HoldsTheTilesRectanglesTouchAndSpansThemByRow) {
    struct Case {
        std::vector<core::Rect2D> added;
        std::vector<core::Rect2D> spans;
    };
    // A 200 × 150 picture has 4 columns and 3 rows, the last column 8 wide and the last row 22
    // high. Each row gives at most one span, from its first to its last touched tile. In the last
    // case tiles 0 and 2 are touched, and the span runs from 0 to 192 across the untouched tile
    // between them.
    const Case cases[] = {
        {{}, {}},
        {{{{0, 0}, {1, 1}}}, {{{0, 0}, {64, 64}}}},
        {{{{63.5, 10}, {1, 1}}}, {{{0, 0}, {128, 64}}}},                       // across a tile border
        {{{{-50, -50}, {20, 20}}, {{400, 10}, {9, 9}}}, {}},                     // outside the picture
        {{{{10, 10}, {5, 5}}, {{190, 100}, {5, 5}}}, {{{0, 0}, {64, 64}}, {{128, 64}, {72, 64}}}},  // last column partial
        {{{{10, 140}, {5, 5}}, {{150, 130}, {5, 5}}}, {{{0, 128}, {192, 22}}}},  // one row, last row partial
    };
    for (const Case& c : cases) {
        TileRegion region(200, 150);
        for (const auto& rect : c.added) region.add(rect);
        EXPECT_EQ(region.rowSpans(), c.spans);
        EXPECT_EQ(region.isEmpty(), c.spans.empty());
    }
    TileRegion all(200, 150), one(200, 150);
    all.fill();
    one.add(all);
    // One span for each of the three rows.
    EXPECT_EQ(one.rowSpans().size(), 3u);
    one.clear();
    EXPECT_TRUE(one.isEmpty());
}

TEST(TiledPicture, RestoresIntoSeveralTexturesWhateverTheyHeld) {
    const auto portrait = portraitTexture();
    const auto picture = TiledPicture::capture(*portrait);
    auto same = portraitTexture();
    auto partly = portraitTexture();
    paint(partly, {70, 300, 90, 30}, 0);
    auto empty = resources().getTextureOf({512, 512});
    // The 8 × 8 texture has the wrong size and is passed over without keeping the others from
    // being restored. Those start out equal, partly erased and blank, and must all end up the
    // same.
    picture->restore(std::vector<gpu::TexturePtr>{same, partly, empty, resources().getTextureOf({8, 8})});
    const auto expected = test::Pixels(portrait).bytes();
    for (const auto& texture : {same, partly, empty}) EXPECT_EQ(test::Pixels(texture).bytes(), expected);
}
