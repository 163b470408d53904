// Draws the pictures of the mask editing screen: its draw and erase buttons, each in a selected
// (accent) and an unselected (grey) look at 1×, 2× and 3×, and "transparentshow", the checkerboard
// that shows through where the picture is transparent or ends.
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include "tools/icons/Glyphs.hpp"
#include "tools/support/Generator.hpp"

namespace {
using namespace pellix;

constexpr double iconPoints = 32;
constexpr ui::Color selectedColour{0x68 / 255.0, 0x3F / 255.0, 0xBB / 255.0, 1};
constexpr ui::Color unselectedColour{0.55, 0.55, 0.58, 1};

// A round brush held at an angle, its tip at the bottom left.
void brush(icons::Pen& pen) {
    pen.turned(std::numbers::pi / 4, [&] {
        pen.roundedRect({{10, 2.5}, {4, 9}}, 1.5);
        pen.polyline({{9.5, 11.5}, {14.5, 11.5}, {14.5, 14.5}, {9.5, 14.5}}, true);
        pen.curve({9.5, 14.5}, {8.5, 19}, {12, 21.5});
        pen.curve({14.5, 14.5}, {15.5, 19}, {12, 21.5});
    });
}

bool writeIcon(const std::filesystem::path& folder, const std::string& name, ui::Color colour,
               const std::function<void(icons::Pen&)>& glyph) {
    return tools::writeScaledPictures(folder, name, iconPoints, icons::Pen::grid, [&](ui::GraphicsContext& context) {
        icons::Pen pen(context, colour);
        glyph(pen);
        return true;
    });
}

bool writeCheckerboard(const std::filesystem::path& folder) {
    constexpr int side = 320, square = 16;
    img::Bitmap pixels(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint8_t grey = ((x / square + y / square) % 2) ? 0xCC : 0xFF;
            std::uint8_t* p = pixels.row(y) + 4 * x;
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
    return tools::writePicture(folder, "transparentshow.png", std::move(pixels));
}

bool writeAll(const std::filesystem::path& folder) {
    const auto eraser = [](icons::Pen& pen) { icons::drawGlyph(Tool::Eraser, pen); };
    return writeIcon(folder, "draw_select", selectedColour, brush) &&
           writeIcon(folder, "draw_deselect", unselectedColour, brush) &&
           writeIcon(folder, "erase_select", selectedColour, eraser) &&
           writeIcon(folder, "erase_deselect", unselectedColour, eraser) && writeCheckerboard(folder);
}

}  // namespace

int main(int argc, char** argv) { return tools::runGenerator(argc, argv, writeAll); }
