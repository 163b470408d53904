/*
 * Pins down the colour helpers: parsing hexadecimal text, drawing random colours, choosing black
 * or white to read on a background, and reading one pixel of a picture. Tables pair an input with
 * the colour it must give. Tolerances appear only where the result goes through further
 * arithmetic, such as luminance or undoing premultiplied alpha.
 */
#include <gtest/gtest.h>

#include <deque>

#include "foundation/ZVRColor.hpp"

using namespace pellix;

TEST(ZVRColor, ReadsHexadecimalColours) {
    struct Case {
        const char* text;
        ui::Color expected;
    };
    // Leading spaces and a 0x prefix are skipped, and reading stops at the first character that is
    // no hexadecimal digit, so "12FF00xyz" reads as 12FF00. Text that doesn't start with a number,
    // "#683FBB" included, gives opaque black.
    const Case cases[] = {
        {"383838", {56 / 255.0, 56 / 255.0, 56 / 255.0, 1}},
        {"FF0000", {1, 0, 0, 1}},
        {"00ff7f", {0, 1, 127 / 255.0, 1}},
        {"  606060", {96 / 255.0, 96 / 255.0, 96 / 255.0, 1}},
        {"0x0000FF", {0, 0, 1, 1}},
        {"#683FBB", {0, 0, 0, 1}},
        {"zebra", {0, 0, 0, 1}},
        {"", {0, 0, 0, 1}},
        {"12FF00xyz", {0x12 / 255.0, 1, 0, 1}},
        {"FFFFFFFFFF", {1, 1, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(ZVRColor::colorWithHexaValue(c.text, 1), c.expected) << c.text;
    EXPECT_EQ(ZVRColor::colorWithHexaValue("FF0000", 0.25).alpha, 0.25);
}

TEST(ZVRColor, RandomComponentsAreNeverZero) {
    std::deque<std::uint32_t> draws{0, 254, 0xFFFFFFFF};
    const ui::Color c = ZVRColor::randomColor([&] {
        const auto v = draws.front();
        draws.pop_front();
        return v;
    });
    // Each draw v becomes (v % 255 + 1) / 255, taken in the order red, green, blue. 254 gives 1,
    // while 0xFFFFFFFF is a multiple of 255 and gives 1 / 255, as 0 does.
    EXPECT_EQ(c, (ui::Color{1 / 255.0, 1, (0xFFFFFFFFu % 255 + 1) / 255.0, 1}));
    for (int i = 0; i < 200; ++i) {
        const ui::Color r = ZVRColor::randomColor();
        EXPECT_GT(std::min({r.red, r.green, r.blue}), 0);
        EXPECT_LE(std::max({r.red, r.green, r.blue}), 1);
    }
}

TEST(ZVRColor, PicksBlackOrWhiteToReadOnAColour) {
    struct Case {
        ui::Color background;
        ui::Color expected;
    };
    // Middle grey has a luminance of only about 0.21, so it takes white, while yellow has about
    // 0.93 and takes black.
    const Case cases[] = {{ui::Color::white(), ui::Color::black()},
                          {ui::Color::gray(0.5), ui::Color::white()},
                          {{1, 1, 0, 1}, ui::Color::black()},
                          {ui::Color::black(), ui::Color::white()}};
    for (const auto& c : cases) EXPECT_EQ(ZVRColor::zvrBinaryInvertColorFromColor(c.background), c.expected);
    EXPECT_NEAR(ZVRColor::getLuminanceFromColor(ui::Color::white()), 1.0, 1e-12);
    EXPECT_EQ(ZVRColor::getLuminanceFromColor(ui::Color::black()), 0);
    EXPECT_NEAR(ZVRColor::getLuminanceFromColor({0.03928, 0, 0, 1}), 0.2126 * 0.03928 / 12.92, 1e-12);
}

TEST(ZVRColor, ReadsAPixelInItsRealLayoutAndOnlyInsideThePicture) {
    // 3 × 2 pixels, a blue-green-red-alpha bitmap with a half-transparent red pixel at (2, 1).
    img::Bitmap pixels(3, 2);
    std::uint8_t* p = pixels.row(1) + 2 * 4;
    p[2] = 128;  // red, premultiplied by 0.5
    p[3] = 128;
    pixels.row(0)[1] = 255;  // green at (0, 0)
    pixels.row(0)[3] = 255;
    const auto picture = img::Image::make(pixels);
    const auto red = ZVRColor::colorWithImage(*picture, 2, 1);
    ASSERT_TRUE(red);
    EXPECT_NEAR(red->red, 1, 1e-6);
    EXPECT_NEAR(red->alpha, 128 / 255.0, 1e-6);
    EXPECT_EQ(ZVRColor::colorWithImage(*picture, 0, 0), (ui::Color{0, 1, 0, 1}));
    for (auto [x, y] : {std::pair{3, 0}, std::pair{0, 2}, std::pair{-1, 0}})
        EXPECT_FALSE(ZVRColor::colorWithImage(*picture, x, y)) << x << "," << y;
    // Points of a turned picture are read where they are shown.
    const auto turned = picture->withOrientation(img::Orientation::right);
    // Turned right, the 3 × 2 picture is shown as 2 × 3, and its stored top left pixel appears at
    // the top right, (1, 0).
    EXPECT_EQ(ZVRColor::colorWithImage(*turned, 1, 0), (ui::Color{0, 1, 0, 1}));
}
