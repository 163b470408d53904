/*
 * Makes colours from text, random numbers or a picture's pixel, and measures how bright a colour
 * is. Components run from 0 to 1, so byte values are divided by 255 on the way in. The only state
 * kept is one random engine per thread.
 */
#include "foundation/ZVRColor.hpp"

#include <cctype>
#include <cmath>
#include <limits>
#include <random>

namespace pellix {
namespace {

// Reads an unsigned 32-bit hexadecimal number as the platform's text scanner does: leading blanks
// skipped, an optional 0x, the value saturating at the largest number on overflow.
std::uint32_t scanHex(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // The prefix is skipped only when a hexadecimal digit follows. For "0xZZ" the scan reads the
    // single 0, stops at the x and returns 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        // Clamping after every digit keeps the next multiplication by 16 well inside 64 bits,
        // however long the text is.
        value = std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max());
    }
    return static_cast<std::uint32_t>(value);
}

double byteComponent(std::uint32_t byte) { return static_cast<double>(static_cast<float>(byte)) / 255.0; }

}  // namespace

ui::Color ZVRColor::colorWithHexaValue(std::string_view text, double alpha) {
    const std::uint32_t v = scanHex(text);
    // "FF8000" gives red 1, green 128/255 and blue 0. Bits above the lowest 24 are dropped, and
    // short text fills from the right: "FFF" is read as 000FFF.
    return {byteComponent((v >> 16) & 0xFF), byteComponent((v >> 8) & 0xFF), byteComponent(v & 0xFF), alpha};
}

ui::Color ZVRColor::randomColor() {
    // One engine per thread needs no lock and is seeded once, on the thread's first use.
    thread_local std::mt19937 engine{std::random_device{}()};
    return randomColor([] { return static_cast<std::uint32_t>(engine()); });
}

ui::Color ZVRColor::randomColor(const std::function<std::uint32_t()>& random) {
    // The remainder is 0 to 254, so adding 1 rules out zero: 254 gives 1.0 and 255 gives 1/255.
    const double red = (random() % 255 + 1) / 255.0;
    const double green = (random() % 255 + 1) / 255.0;
    const double blue = (random() % 255 + 1) / 255.0;
    return {red, green, blue, 1};
}

std::optional<ui::Color> ZVRColor::colorWithImage(const img::Image& image, int x, int y) {
    // Points of the picture as shown, read in the pixels' real layout and rows.
    const core::Size2D size = image.size();
    if (x < 0 || y < 0 || x >= size.width || y >= size.height) return std::nullopt;
    const img::Bitmap upright = image.orientation() == img::Orientation::up ? *image.pixels() : image.uprightBitmap();
    // Points become pixels through the scale: x = 10 at scale 2 reads column 20. The cap keeps the
    // index on the last pixel, and an empty bitmap gives -1, which is rejected below.
    const int px = std::min(upright.width() - 1, static_cast<int>(std::floor(x * image.scale())));
    const int py = std::min(upright.height() - 1, static_cast<int>(std::floor(y * image.scale())));
    if (px < 0 || py < 0) return std::nullopt;
    const std::uint8_t* p = upright.row(py) + px * 4;
    const float alpha = p[3] / 255.0f;
    // Bytes lie in the order blue, green, red, alpha, with colour already multiplied by alpha.
    // Dividing undoes that: 64 at alpha 128 gives 0.5. Zero alpha gives 0 instead of a division by
    // zero.
    auto straight = [&](std::uint8_t c) { return alpha > 0 ? std::min(1.0f, c / 255.0f / alpha) : 0.0f; };
    return ui::Color{straight(p[2]), straight(p[1]), straight(p[0]), alpha};
}

ui::Color ZVRColor::zvrBinaryInvertColorFromColor(const ui::Color& color) {
    // The weights add up to 1, so the result stays on the 0 to 255 scale. Yellow gives about 226
    // and gets black; pure red gives about 76 and gets white.
    const double y = color.red * 255 * 0.299 + color.green * 255 * 0.587 + color.blue * 255 * 0.114;
    return y > 186 ? ui::Color::black() : ui::Color::white();
}

double ZVRColor::getLuminanceFromColor(const ui::Color& color) {
    // Undoes the sRGB curve before weighting, as the weights apply to linear light: 0.5 becomes
    // about 0.21. Black gives 0 and white 1; alpha is ignored.
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

}  // namespace pellix
