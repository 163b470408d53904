/*
 * Checks the drawers that paint, tint and cut pictures through masks by running them on small
 * textures and comparing the bytes read back. The helpers build solid or masked textures, a drawer
 * renders into a target or returns a new texture, and readBack turns it into a bitmap whose pixels
 * are blue, green, red, alpha. Textures and the command queue come from one shared
 * RenderingResources. The last test swaps the shader library for the whole process, so it does its
 * drawing in a child process and reports through the exit code.
 */
#include <gtest/gtest.h>

#include "face/BasicDrawer.hpp"
#include "face/ColorDifference_Metal.hpp"
#include "face/MaskDrawer.hpp"
#include "face/OverlayDrawer.hpp"
#include "face/PlusMinusDrawer.hpp"
#include "platform/core/Console.hpp"
#include "render/RenderingResources.hpp"
#include "resources/shaders/DefaultLibrary.hpp"

using namespace pellix;

namespace {

RenderingResources& gpuResources() { return RenderingResources::shared(); }

img::Bitmap readBack(const gpu::TexturePtr& t) { return *gpuResources().imageFrom(t)->pixels(); }

// The colour is given as red, green, blue, alpha from 0 to 1, the reverse colour order of the
// bytes that readBack yields: {0, 0, 1, 1} reads back with byte 0 at 255.
gpu::TexturePtr solidTexture(int w, int h, std::array<float, 4> colour) {
    auto t = gpuResources().getTextureOf({double(w), double(h)});
    gpuResources().clearTextureWithTexture(t, colour);
    return t;
}

// Reads the red byte, which stands for the grey level because masks carry the same value in all
// three colours.
int grey(const img::Bitmap& b, int x, int y) { return b.row(y)[4 * x + 2]; }

// A black mask with one white rectangle, as a texture.
gpu::TexturePtr maskWithWhite(int w, int h, cv::Rect white) {
    img::Bitmap bits(w, h);
    bits.mat().setTo(cv::Scalar(0, 0, 0, 255));
    bits.mat()(white).setTo(cv::Scalar::all(255));
    return gpuResources().getTextureFrom(img::Image::make(bits));
}

// Position and extent are fractions of the mask's size, not pixels. The dab is encoded into a
// command buffer of its own and committed here, so a readBack that follows can see it.
void stampAt(MaskDrawer& drawer, double x, double y, double extent) {
    auto buffer = gpuResources().commandQueue->commandBuffer();
    drawer.stamp(*buffer, x, y, extent, extent);
    buffer->commit();
}

}  // namespace

TEST(MaskDrawer, StartsBlackPaintsAndErasesAroundTheDab) {
    MaskDrawer drawer(false, 64, 64);
    const img::Bitmap fresh = readBack(drawer.maskTexture());
    EXPECT_EQ(grey(fresh, 0, 0), 0);
    // A fresh mask is opaque black, not transparent: the last pixel's alpha is already full.
    EXPECT_EQ(fresh.row(63)[4 * 63 + 3], 255);

    stampAt(drawer, 0.5, 0.25, 0.25);  // centre (32, 16), 16 px across
    const img::Bitmap painted = readBack(drawer.maskTexture());
    // The dab spans x 24 to 40 and y 8 to 24. The two black probes below lie 24 pixels under its
    // centre and 27 to the left, well outside.
    EXPECT_GT(grey(painted, 32, 16), 200);
    EXPECT_EQ(grey(painted, 32, 40), 0);
    EXPECT_EQ(grey(painted, 5, 16), 0);

    drawer.drawingMode = MaskDrawer::OperationType::remove;
    stampAt(drawer, 0.5, 0.25, 0.25);
    EXPECT_LT(grey(readBack(drawer.maskTexture()), 32, 16), 20);
}

TEST(MaskDrawer, SaturatedMasksStayAndBorderDabsAreClipped) {
    MaskDrawer drawer(true, 32, 32);
    drawer.drawingMode = MaskDrawer::OperationType::remove;
    stampAt(drawer, 0.5, 0.5, 0.5);
    EXPECT_EQ(grey(readBack(drawer.maskTexture()), 16, 16), 0);

    img::Bitmap white(32, 32);
    white.mat().setTo(cv::Scalar::all(255));
    drawer.setMask(img::Image::make(white));
    drawer.drawingMode = MaskDrawer::OperationType::draw;
    stampAt(drawer, 0.5, 0.5, 0.5);
    // White painted over white must stay exactly 255; a sum that wrapped round would show up as a
    // darker value.
    EXPECT_EQ(grey(readBack(drawer.maskTexture()), 16, 16), 255);

    drawer.drawingMode = MaskDrawer::OperationType::remove;
    stampAt(drawer, 0.0, 0.0, 0.5);  // a quarter of the dab lies on the mask
    const img::Bitmap cornered = readBack(drawer.maskTexture());
    EXPECT_LT(grey(cornered, 0, 0), 60);
    EXPECT_EQ(grey(cornered, 31, 31), 255);
}

// A mask of another size (an edited 1024 × 1024 mask given back to a photo-sized drawer) is
// stretched over the drawer's mask: its left half stays the left half.
TEST(MaskDrawer, SetMaskStretchesAPictureOfAnotherSize) {
    // The same size, a smaller one, a larger one of other proportions, and an odd width. For 7 ×
    // 40 the white part is 7 / 2 = 3 columns, so its edge lands near 3/7 × 32 = 13.7 instead of
    // 16. The probes at x 12 and 20 keep clear of both edges.
    const cv::Size sizes[] = {{32, 32}, {16, 16}, {64, 48}, {7, 40}};
    for (const cv::Size& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        img::Bitmap leftHalfWhite(size.width, size.height);
        leftHalfWhite.mat().setTo(cv::Scalar(0, 0, 0, 255));
        leftHalfWhite.mat()(cv::Rect(0, 0, size.width / 2, size.height)).setTo(cv::Scalar::all(255));
        MaskDrawer drawer(true, 32, 32);
        drawer.setMask(img::Image::make(leftHalfWhite));
        const img::Bitmap mask = readBack(drawer.maskTexture());
        ASSERT_EQ(mask.width(), 32);
        EXPECT_GT(grey(mask, 4, 5), 200);
        EXPECT_GT(grey(mask, 12, 30), 200);
        EXPECT_LT(grey(mask, 20, 5), 50);
        EXPECT_LT(grey(mask, 28, 30), 50);
    }
}

TEST(MaskDrawers, BasicDrawerClearsThenFillsTheWholeTarget) {
    auto source = solidTexture(4, 4, {0, 1, 0, 1});
    auto target = solidTexture(8, 8, {1, 0, 0, 1});
    BasicDrawer().draw(source, target);
    const img::Bitmap out = readBack(target);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(out.row(y)[4 * x + 1], 255);
            EXPECT_EQ(out.row(y)[4 * x + 2], 0);
        }
    // Four x, y corners in clip coordinates, where -1 to 1 spans the target: x stops at 0, so only
    // the left half is drawn. Pixel 6 was opaque after the first draw, so its zero alpha can only
    // come from the clear.
    const std::vector<float> leftHalf = {-1, -1, 0, -1, -1, 1, 0, 1};
    BasicDrawer().draw(source, target, nullptr, leftHalf);
    EXPECT_EQ(readBack(target).row(4)[4 * 6 + 3], 0) << "the right half is cleared to transparent";
}

TEST(MaskDrawers, OverlayTintsOnlyTheMaskedRegionWithTheDefaultColour) {
    auto picture = solidTexture(4, 2, {0, 0, 0, 1});
    auto mask = maskWithWhite(4, 2, cv::Rect(0, 0, 2, 2));
    auto target = gpuResources().getTextureOf({4, 2});
    OverlayDrawer().draw(picture, mask, target);
    const img::Bitmap out = readBack(target);
    // Over a black picture the result is the tint times its strength: red 0.36 × 0.9 × 255 is
    // about 83.
    EXPECT_NEAR(out.row(0)[2], 0.36 * 0.9 * 255, 1);  // red
    EXPECT_NEAR(out.row(0)[1], 0.76 * 0.9 * 255, 1);
    EXPECT_NEAR(out.row(0)[0], 0.92 * 0.9 * 255, 1);
    EXPECT_EQ(out.row(0)[4 * 3 + 1], 0);
}

// A picture of distinct colours (some translucent) under a mask whose columns run black, grey and
// white in uneven runs: black leaves the picture's bytes as they are, grey and white tint it by
// the mask's strength, each pixel its own.
TEST(MaskDrawers, OverlayKeepsThePictureWhereTheMaskIsBlackAndTintsElsewherePixelByPixel) {
    constexpr int w = 37, h = 3;
    img::Bitmap pictureBits(w, h), maskBits(w, h);
    const std::uint8_t greys[] = {0, 0, 0, 128, 0, 255, 255, 0, 0, 0, 0, 0, 64, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The colours below are taken modulo this alpha, which keeps them under it, as
            // premultiplied pixels require.
            const std::uint8_t a = (x + y) % 3 == 0 ? 128 : 255;
            std::uint8_t* p = pictureBits.row(y) + 4 * x;
            p[0] = std::uint8_t((7 * x + 11 * y) % a), p[1] = std::uint8_t((13 * x + 3 * y) % a);
            p[2] = std::uint8_t((5 * x + 17 * y) % a), p[3] = a;
            // The shift of five per row gives each row a different run of greys, so a result taken
            // from the wrong row would not match.
            const std::uint8_t m = greys[(x + 5 * y) % std::size(greys)];
            std::uint8_t* q = maskBits.row(y) + 4 * x;
            q[0] = q[1] = q[2] = m, q[3] = 255;
        }
    auto& r = gpuResources();
    const std::array<float, 4> tint{0.2f, 0.85f, 0.3f, 0.45f};
    auto target = r.getTextureOf({double(w), double(h)});
    OverlayDrawer(tint).draw(r.getTextureFrom(img::Image::make(pictureBits)), r.getTextureFrom(img::Image::make(maskBits)),
                             target);
    const img::Bitmap out = readBack(target);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = pictureBits.row(y) + 4 * x;
            const std::uint8_t* o = out.row(y) + 4 * x;
            // The mask's grey scales the tint's own opacity: grey 128 gives 0.502 × 0.45, about
            // 0.226.
            const double strength = maskBits.row(y)[4 * x + 2] / 255.0 * tint[3], alpha = p[3] / 255.0;
            // The tint is multiplied by the picture's alpha to stay premultiplied. The last entry
            // is that alpha itself, so mixing leaves the opacity unchanged.
            const double tinted[4] = {tint[2] * alpha, tint[1] * alpha, tint[0] * alpha, alpha};  // B, G, R, A
            for (int k = 0; k < 4; ++k) {
                if (strength == 0) {
                    EXPECT_EQ(o[k], p[k]) << "pixel " << x << "," << y << " byte " << k;
                } else {
                    // At pixel 3,0 the mask is 128, alpha 128 and green 39: the tint's green is
                    // 0.85 × 128 = 108.8, and 39 + 69.8 × 0.226 gives about 54.8.
                    const double expected = 255 * (p[k] / 255.0 + (tinted[k] - p[k] / 255.0) * strength);
                    EXPECT_NEAR(o[k], expected, 1) << "pixel " << x << "," << y << " byte " << k;
                }
            }
        }
}

TEST(MaskDrawers, PlusMinusTakesTheMaskedRegionOut) {
    auto picture = solidTexture(4, 2, {0.2f, 0.4f, 0.6f, 1});
    auto mask = maskWithWhite(4, 2, cv::Rect(2, 0, 2, 2));
    auto target = gpuResources().getTextureOf({4, 2});
    PlusMinusDrawer().draw(picture, mask, 0, target);
    const img::Bitmap out = readBack(target);
    // Column 3 is under the white part and loses both opacity and colour; column 0 is under black
    // and keeps its own.
    EXPECT_EQ(out.row(1)[4 * 3 + 3], 0);
    EXPECT_EQ(out.row(1)[4 * 3 + 2], 0);
    EXPECT_EQ(out.row(1)[3], 255);
    EXPECT_NEAR(out.row(1)[1], 0.4 * 255, 1);
}

TEST(ColorDifference, KeepsBrightNeutralPixelsInsideTheMaskOnly) {
    img::Bitmap crop(3, 1);
    const std::uint8_t pixels[12] = {225, 235, 240, 255,   // near-white tooth (B, G, R, A)
                                     40, 40, 170, 255,     // red lip
                                     230, 235, 240, 255};  // white but outside the mask
    std::memcpy(crop.row(0), pixels, 12);
    img::Bitmap maskBits(3, 1);
    maskBits.mat().setTo(cv::Scalar::all(255));
    // Blackens the third mask pixel's colour but leaves its alpha at 255, so the zero expected for
    // that pixel has to come from the mask's colour.
    maskBits.row(0)[8] = maskBits.row(0)[9] = maskBits.row(0)[10] = 0;
    auto& r = gpuResources();
    auto result = ColorDifference_Metal().differenceTexture(r.getTextureFrom(img::Image::make(crop)),
                                                            r.getTextureFrom(img::Image::make(maskBits)));
    const img::Bitmap out = readBack(result);
    EXPECT_GT(grey(out, 0, 0), 150);
    EXPECT_LT(grey(out, 1, 0), 40);
    EXPECT_EQ(grey(out, 2, 0), 0);
}

// A drawer whose pipeline cannot be built says so once and leaves its target as it was; the other
// drawers still draw.
TEST(MaskDrawersDeathTest, AFailedPipelineIsSaidOnceAndThatDrawerDrawsNothing) {
    // The threadsafe style starts the test binary again for the child, so the library provider is
    // set in a fresh process, before any pipeline from earlier tests exists, and the change never
    // reaches the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code adds up what went wrong: 1 for a changed target, 2 for a message not said
    // exactly once, 4 for another drawer failing, so 6 means the last two. Two separate overlay
    // drawers run before the lines are counted, so the single message has to hold across
    // instances.
    EXPECT_EXIT(
        {
            gpu::Device::setDefaultLibraryProvider([] {
                auto library = shaders::makeDefaultLibrary();
                library->remove("overlayDrawerFragment");
                return library;
            });
            core::ConsoleCapture console;
            auto target = solidTexture(2, 2, {0, 0, 1, 1});
            auto picture = solidTexture(2, 2, {0, 1, 0, 1});
            auto mask = maskWithWhite(2, 2, cv::Rect(0, 0, 2, 2));
            OverlayDrawer().draw(picture, mask, target);
            OverlayDrawer().draw(picture, mask, target);
            const img::Bitmap afterOverlay = readBack(target);
            const bool untouched = afterOverlay.row(0)[0] == 255 && afterOverlay.row(0)[1] == 0 &&
                                   afterOverlay.row(1)[4] == 255 && afterOverlay.row(1)[5] == 0;
            const bool saidOnce =
                console.lines().size() == 1 && console.contains("Pipeline State Creation Error: ");
            auto other = solidTexture(2, 2, {1, 0, 0, 1});
            BasicDrawer().draw(picture, other);
            const bool othersDraw = readBack(other).row(0)[1] == 255;
            std::exit((untouched ? 0 : 1) | (saidOnce ? 0 : 2) | (othersDraw ? 0 : 4));
        },
        ::testing::ExitedWithCode(0), "");
}
