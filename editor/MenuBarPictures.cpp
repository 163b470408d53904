/*
 * Paints the menu's button pictures in code and keeps each finished image for later calls. A
 * request is looked up by picture, dimming, screen scale and device kind; when nothing is kept
 * yet, a square bitmap is sized in points times scale and an optional white disc is painted. The
 * context is then moved and scaled so that the glyph code can work in grid units, which is why
 * that setup has to come before any glyph is drawn.
 */
#include "editor/MenuBarPictures.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "editor/MenuColours.hpp"
#include "foundation/DeviceWrapper.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace pellix {
namespace {

using core::Point2D;
constexpr double pi = std::numbers::pi;
// Glyphs are drawn on a 24-unit grid, origin top left.
constexpr double grid = 24;
constexpr double stroke = 1.8;

// Round-capped lines of one colour on the grid.
struct Ink {
    ui::GraphicsContext& context;
    ui::Color colour;

    void line(Point2D from, Point2D to) const { context.strokeLine(from, to, stroke, colour, ui::LineCap::round); }
    // From angle `from` to `to` (radians, clockwise on screen from +x), as short segments.
    void arc(Point2D c, double r, double from, double to) const {
        // About one segment per grid unit of arc length, and at least four: the undo hook's half
        // circle of radius 5.5 is 17.3 units long and gets 17 segments.
        const int steps = std::max(4, static_cast<int>(std::abs(to - from) * r));
        Point2D previous{c.x + r * std::cos(from), c.y + r * std::sin(from)};
        for (int i = 1; i <= steps; ++i) {
            const double a = from + (to - from) * i / steps;
            const Point2D next{c.x + r * std::cos(a), c.y + r * std::sin(a)};
            line(previous, next);
            previous = next;
        }
    }
};

// A hook arrow turning back to the left, the undo sign; the redo sign is its mirror image.
void turnBack(const Ink& ink) {
    // With y growing downward this half circle runs from (13, 7.5) over the right side to (13,
    // 18.5). The shaft and the tail start at exactly those two ends, so a changed centre or radius
    // must be carried into the lines too.
    ink.arc({13, 13}, 5.5, -pi / 2, pi / 2);
    ink.line({13, 7.5}, {6, 7.5});
    ink.line({6, 7.5}, {9, 4.5});
    ink.line({6, 7.5}, {9, 10.5});
    ink.line({13, 18.5}, {8, 18.5});
}

void heart(ui::GraphicsContext& context, const ui::Color& colour, bool filled) {
    // Two lobes and a point, traced as a closed outline.
    auto at = [](double t) {
        // The raw curve is 32 units wide with y pointing up. Scaling by 0.48 brings x to 4.3 to
        // 19.7, and subtracting y turns the heart upright: t = pi gives y = -17, the point at the
        // bottom, 20.8 on the grid.
        const double x = 16 * std::pow(std::sin(t), 3);
        const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        return Point2D{12 + x * 0.48, 12.6 - y * 0.48};
    };
    if (filled) {
        // Rows of the outline's inside, each a line between the two sides.
        for (double y = 4; y <= 20; y += 0.5) {
            // The limits start crossed, so a row that meets no outline point, such as y = 4 above
            // the lobes, keeps right below left and is not drawn.
            double left = 24, right = 0;
            for (int i = 0; i <= 360; ++i) {
                const Point2D p = at(2 * pi * i / 360);
                if (std::abs(p.y - y) < 0.35) {
                    left = std::min(left, p.x);
                    right = std::max(right, p.x);
                }
            }
            // At 0.9 wide and 0.5 apart the rows overlap, which leaves no gaps between them.
            if (right > left) context.strokeLine({left, y}, {right, y}, 0.9, colour, ui::LineCap::round);
        }
    }
    // Stroked for the filled heart as well, covering the stepped ends of its rows. The last step,
    // t = 2 pi, returns to the start and closes the outline.
    const Ink ink{context, colour};
    Point2D previous = at(0);
    for (int i = 1; i <= 72; ++i) {
        const Point2D next = at(2 * pi * i / 72);
        ink.line(previous, next);
        previous = next;
    }
}

void drawGlyph(MenuBarPicture picture, ui::GraphicsContext& context, const ui::Color& colour) {
    const Ink ink{context, colour};
    switch (picture) {
    case MenuBarPicture::undo:
        turnBack(ink);
        break;
    case MenuBarPicture::redo:
        // Mirrors about the grid's middle, x becoming 24 - x, so the arrow tip at 6 lands at 18.
        // The flip stays on the context, so nothing that must read the right way round may be
        // drawn after it.
        context.translateBy(grid, 0);
        context.scaleBy(-1, 1);
        turnBack(ink);
        break;
    case MenuBarPicture::compare:
        // The picture before and after: a frame split down the middle, its left half filled.
        context.strokeRoundedRect({{5, 5}, {14, 14}}, 2.5, stroke, colour);
        context.fillRoundedRect({{5, 5}, {7, 14}}, 2, colour);
        break;
    case MenuBarPicture::fit:
        // Each entry is a corner and the directions pointing inward from it: {19, 5, -1, 1} draws
        // to (14.5, 5) and (19, 9.5).
        for (const auto& [x, y, dx, dy] : {std::tuple{5, 5, 1, 1}, {19, 5, -1, 1}, {5, 19, 1, -1}, {19, 19, -1, -1}}) {
            ink.line({double(x), double(y)}, {x + 4.5 * dx, double(y)});
            ink.line({double(x), double(y)}, {double(x), y + 4.5 * dy});
        }
        break;
    case MenuBarPicture::favourite:
        heart(context, colour, false);
        break;
    case MenuBarPicture::favouriteSelected:
        heart(context, kMenuAccentColour, true);
        break;
    case MenuBarPicture::done:
        ink.line({5, 12.5}, {10, 17.5});
        ink.line({10, 17.5}, {19.5, 7});
        break;
    case MenuBarPicture::cancel:
        ink.line({6.5, 6.5}, {17.5, 17.5});
        ink.line({17.5, 6.5}, {6.5, 17.5});
        break;
    case MenuBarPicture::tutorial:
        context.strokeEllipse({{3, 3}, {18, 18}}, stroke, colour);
        // The hook goes from (9, 10) over the top to the lower right, and the next line starts
        // where it ends. The dot below is centred on the same x = 12.
        ink.arc({12, 10}, 3, -pi, pi / 4);
        ink.line({12 + 3 * std::cos(pi / 4), 10 + 3 * std::sin(pi / 4)}, {12, 14});
        context.fillEllipse({{11, 16.3}, {2, 2}}, colour);
        break;
    }
}

// Round white buttons float over the picture; the bars' buttons are glyphs alone.
bool onDisc(MenuBarPicture picture) {
    switch (picture) {
    case MenuBarPicture::undo:
    case MenuBarPicture::redo:
    case MenuBarPicture::compare:
    case MenuBarPicture::fit:
    case MenuBarPicture::favourite:
    case MenuBarPicture::favouriteSelected:
        return true;
    default:
        return false;
    }
}

// The side in points, disc included. A picture put on a disc therefore also takes the larger size,
// for example 34 instead of 28 when not on a pad.
double sidePoints(MenuBarPicture picture) {
    const bool pad = DeviceWrapper::isIpad();
    if (picture == MenuBarPicture::tutorial) return pad ? 22 : 18;
    if (onDisc(picture)) return pad ? 40 : 34;
    return pad ? 34 : 28;
}

img::ImagePtr draw(MenuBarPicture picture, bool dimmed, double scale) {
    const double side = sidePoints(picture);
    const int pixels = static_cast<int>(std::lround(side * scale));
    img::Bitmap bitmap(pixels, pixels);
    ui::GraphicsContext context = ui::GraphicsContext::forBitmap(bitmap, scale);
    ui::Color colour = picture == MenuBarPicture::done ? kMenuAccentColour : ui::Color{0.25, 0.25, 0.28, 1};
    // Done before the disc is painted, yet only the glyph colour fades; the disc keeps its own
    // opacity.
    if (dimmed) colour = colour.withAlpha(0.3);
    double glyph = side;
    if (onDisc(picture)) {
        context.fillEllipse({{0.5, 0.5}, {side - 1, side - 1}}, ui::Color::white().withAlpha(0.92));
        glyph = side * 0.62;
    }
    // The move comes first so that its offset counts in points, not in grid units. On a 34 point
    // disc the glyph is 21.08 wide, is inset by 6.46 and has 0.88 points per grid unit; without a
    // disc the inset is zero.
    context.translateBy((side - glyph) / 2, (side - glyph) / 2);
    context.scaleBy(glyph / grid, glyph / grid);
    drawGlyph(picture, context, colour);
    return img::Image::make(std::move(bitmap), scale);
}

}  // namespace

img::ImagePtr menuBarPicture(MenuBarPicture picture, bool dimmed) {
    // Whatever changes the drawing must be in the key: the device kind is there because it decides
    // the size. Entries are never removed.
    static std::map<std::tuple<MenuBarPicture, bool, double, bool>, img::ImagePtr> drawn;
    const double scale = img::screenScale();
    const auto key = std::make_tuple(picture, dimmed, scale, DeviceWrapper::isIpad());
    auto it = drawn.find(key);
    if (it == drawn.end()) it = drawn.emplace(key, draw(picture, dimmed, scale)).first;
    return it->second;
}

}  // namespace pellix
