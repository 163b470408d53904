#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/image/Image.hpp"
#include "platform/ui/Color.hpp"

namespace pellix {

// Colour helpers: hexadecimal colours, random colours, the colour of a picture's pixel, a black or
// white colour that reads on a background, and relative luminance.
struct ZVRColor {
    // The RRGGBB number read from the start of the text (blanks skipped, "0x" allowed); black when
    // the text starts with no hexadecimal digit.
    static ui::Color colorWithHexaValue(std::string_view text, double alpha);
    // Each component in 1/255…1, from three random numbers (red, green, blue); opaque.
    static ui::Color randomColor();
    static ui::Color randomColor(const std::function<std::uint32_t()>& random);
    // The colour (not premultiplied) of the pixel at a point of the picture as shown; none outside.
    static std::optional<ui::Color> colorWithImage(const img::Image& image, int x, int y);
    // Black on light colours (weighted brightness above 186 of 255), white on the others.
    static ui::Color zvrBinaryInvertColorFromColor(const ui::Color& color);
    static double getLuminanceFromColor(const ui::Color& color);
};

}  // namespace pellix
